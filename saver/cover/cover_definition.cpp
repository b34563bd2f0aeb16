// The cover window as designed: the form's settings, every control with its
// place, colours, font and flags, the stacking and tab order, the pictures
// and how the two hosted players start.
#include <vector>

#include "frm_cover.h"
#include "recitation/script_rows.h"
#include "saver/maker/maker.h"
#include "saver/program_icon.h"
#include "tavrin/assets/assets.h"
#include "tavrin/assets/picture.h"
#include "tavrin/forms/codepage.h"
#include "tavrin/forms/runtime_error.h"

namespace tavrin::saver {

namespace {

using platform::rgb;

// The clock player has no movie until the window loads and names the clock
// movie, which then runs on by itself.
ShockwaveFlash::Setup clock_player_setup() { return {.movie = "", .play = true}; }

std::shared_ptr<const platform::Image> picture(std::span<const std::uint8_t> file) {
    auto image = assets::decode_bmp(file);
    if (!image) throw forms::RuntimeError(481, "Invalid picture: " + image.error().message);
    return std::make_shared<const platform::Image>(std::move(image.value()));
}

}  // namespace

FrmCover::FrmCover(forms::Application& app)
    : forms::Form(app, "frmCover"), Timer1(*this, "Timer1"), Picture1(*this, "Picture1"), Command1(*this, "Command1"),
      ActiveMovie1(*this, "ActiveMovie1", &Picture1), List1(*this, "List1"), List3(*this, "List3"),
      Timer2(*this, "Timer2"), Label2(*this, "Label2"), Label6(*this, "Label6"), Label5(*this, "Label5"),
      Label4(*this, "Label4"), Label3(*this, "Label3"), Ima1(*this, "Ima1"), SF1(*this, "SF1", clock_player_setup()),
      Label1(*this, "Label1"), Label7(*this, "Label7"), Image1(*this, "Image1") {
    define();
    connect();
}

void FrmCover::define() {
    BorderStyle = forms::FormBorder::None;
    ControlBox = false;
    ShowInTaskbar = false;
    center_on_screen = true;
    set_design_place(2010, 2430, 12075, 6390);
    BackColor = rgb(2, 15, 0);
    AutoRedraw = true;
    KeyPreview = false;
    Icon = ProgramIcon();

    Timer1.Interval = 4000;
    Timer2.Interval = 2000;
    Picture1.Move(3840, 720, 1095, 255);
    Command1.place_in(Picture1);
    Command1.Move(360, 0, 255, 435);
    Command1.Default = true;
    Command1.Cancel = true;
    ActiveMovie1.Move(0, 0, 3990, 420);
    List1.Move(9120, 7440, 1935, 645);
    List1.Visible = false;
    List3.Move(10080, 6960, 855, 450);
    List3.Visible = false;
    define_labels();
    define_frame();
    SF1.Move(120, 120, 795, 795);
    SF1.Visible = false;
    Image1.Move(0, 0, 3255, 2295);
    Image1.Visible = false;
    Image1.Stretch = true;
    Image1.smooth_stretch = true;
    Image1.set_picture(picture(assets::background_bmp()));
    define_script();

    // Stacking, topmost first.
    std::vector<forms::Control*> stacking = {&Timer1,  &Picture1, &Command1, &ActiveMovie1, &List1,   &List3,
                                             &Timer2,  &Label2,   &Label6,   &Label5,       &Label4,  &Label3,
                                             &Ima1(7), &Ima1(6),  &Ima1(4),  &Ima1(5),      &Ima1(1), &SF1,
                                             &Ima1(2), &Ima1(3),  &Ima1(0),  &Label1,       &Label7,  &Image1};
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) set_z_order(**it, true);

    // Tab order; labels never take the focus and hidden controls cannot.
    std::vector<forms::Control*> tabs = {&Command1, &Picture1, &Label1, &SF1,    &Label2,       &List3, &List1,
                                         &Label3,   &Label4,   &Label5, &Label6, &ActiveMovie1, &Label7};
    for (std::size_t i = 0; i < tabs.size(); ++i) tabs[i]->TabIndex = static_cast<int>(i);
}

void FrmCover::define_labels() {
    forms::Label* verse[] = {&Label2, &Label3, &Label4, &Label5, &Label6};
    for (forms::Label* l : verse) {
        l->ForeColor = l == &Label2 ? rgb(128, 0, 0) : rgb(255, 255, 0);
        l->BackStyle = 1;
        l->FontName = "Simplified Arabic";
        l->FontSize = 8.25f;
        l->FontBold = true;
        l->FontCharset = 178;
        l->Alignment = forms::TextAlignment::Center;
        // Arabic reads from right to left; the captions wrap within the
        // labels all the same.
        l->RightToLeft = true;
    }
    Label2.Move(7920, 600, 975, 615);
    Label6.Move(7200, 600, 615, 255);
    Label5.Move(7200, 960, 615, 255);
    Label4.Move(6480, 600, 615, 255);
    Label3.Move(6480, 960, 615, 255);

    Label1.Move(-6225, 6120, 6435, 240);
    Label1.ForeColor = rgb(0, 64, 64);
    Label1.BackStyle = 0;
    Label1.FontName = "Microsoft Sans Serif";
    Label1.FontSize = 9.75f;
    Label1.FontBold = true;
    Label1.FontCharset = 178;
    Label1.Alignment = forms::TextAlignment::Center;
    Label1.AutoSize = true;
    Label1.Caption = std::string(maker::kCreditLine);

    Label7.Move(-3120, 5640, 3300, 240);
    Label7.ForeColor = rgb(56, 92, 35);
    Label7.BackStyle = 1;
    Label7.BackColor = rgb(16, 33, 31);
    Label7.Caption = std::string(maker::kBandText);
}

void FrmCover::define_frame() {
    struct Piece {
        int index;
        float left, top, width, height;
    };
    static constexpr Piece pieces[] = {{0, -120, 240, 75, 210},  {1, 3600, -720, 585, 75}, {2, 15600, 240, 75, 210},
                                       {3, 3600, -300, 585, 75}, {4, -120, 120, 75, 75},   {5, 15600, 120, 75, 75},
                                       {6, -120, 540, 75, 75},   {7, 15600, 540, 75, 75}};
    for (const Piece& p : pieces) {
        forms::ImageBox& piece = Ima1.Load(p.index);
        // Edges stretch along their length; corners keep their natural size.
        piece.Stretch = p.index < 4;
        piece.set_picture(picture(assets::frame_bmp(p.index)));
        piece.Move(p.left, p.top, p.width, p.height);
    }
}

void FrmCover::define_script() {
    for (const ScriptRow& row : kRecitationScript) {
        List1.AddItem(forms::cp1256_to_utf8(row.text_cp1256));
        List3.AddItem(row.cue);
    }
}

void FrmCover::connect() {
    on_load = [this] { Form_Load(); };
    on_resize = [this] { Form_Resize(); };
    on_unload = [this](int& cancel) { Form_Unload(cancel); };
    on_click = [this] { Form_Click(); };
    on_dbl_click = [this] { Form_DblClick(); };
    on_key_down = [this](int& k, int s) { Form_KeyDown(k, s); };
    on_key_press = [this](int& a) { Form_KeyPress(a); };
    on_mouse_down = [this](int b, int s, float x, float y) { Form_MouseDown(b, s, x, y); };
    on_mouse_move = [this](int b, int s, float x, float y) { Form_MouseMove(b, s, x, y); };
    on_missed_input = [this] { Form_MissedInput(); };
    Image1.on_mouse_down = [this](int b, int s, float x, float y) { Image1_MouseDown(b, s, x, y); };
    Image1.on_mouse_move = [this](int b, int s, float x, float y) { Image1_MouseMove(b, s, x, y); };
    Label2.on_mouse_move = [this](int b, int s, float x, float y) { Label2_MouseMove(b, s, x, y); };
    Command1.on_click = [this] { Command1_Click(); };
    Timer1.on_timer = [this] { Timer1_Timer(); };
    Timer2.on_timer = [this] { Timer2_Timer(); };
}

void FrmCover::SetVerseCaption(const std::string& caption) {
    Label2.Caption = caption;
    Label3.Caption = caption;
    Label4.Caption = caption;
    Label5.Caption = caption;
    Label6.Caption = caption;
}

}  // namespace tavrin::saver
