#include "config/frm_config.h"

#include "saver/maker/maker.h"
#include "saver/program_icon.h"
#include "tavrin/assets/assets.h"
#include "tavrin/assets/picture.h"
#include "tavrin/forms/application.h"
#include "tavrin/platform/report.h"

namespace tavrin::saver {

namespace {

using platform::rgb;

std::string ContactText() {
    std::string text;
    for (std::size_t i = 0; i < maker::kContactLines.size(); ++i) {
        if (i) text += "\r\n";
        text += maker::kContactLines[i];
    }
    return text;
}

}  // namespace

FrmConfig::FrmConfig(forms::Application& app)
    : forms::Form(app, "frmConfig"), cmdOk(*this, "cmdOk"), lblWeb(*this, "lblWeb"), Label1(*this, "Label1") {
    BorderStyle = forms::FormBorder::FixedDialog;
    ControlBox = false;
    ShowInTaskbar = false;
    center_on_screen = true;
    set_design_place(3540, 2550, 6240, 3360);
    BackColor = rgb(56, 92, 35);
    Icon = ProgramIcon();

    cmdOk.Move(5280, 2880, 735, 375);
    cmdOk.Caption = "Ok";
    // Enter and Space press it wherever the focus is, and so does Esc: a
    // dialog with nothing to cancel closes the way people expect.
    cmdOk.Default = true;
    cmdOk.Cancel = true;
    cmdOk.TabIndex = 0;

    lblWeb.Move(120, 3000, 3855, 255);
    lblWeb.Caption = std::string(maker::kWebAddress);
    lblWeb.ForeColor = rgb(0, 0, 255);
    lblWeb.BackStyle = 0;
    lblWeb.FontName = "MS Sans Serif";
    lblWeb.FontSize = 8.25f;
    lblWeb.FontBold = true;
    lblWeb.FontUnderline = true;
    lblWeb.FontCharset = 178;
    lblWeb.TabIndex = 1;
    if (auto cursor = assets::decode_cur(assets::link_cursor_cur())) {
        link_pointer_ = std::make_unique<platform::Cursor>(std::move(cursor.value()));
        lblWeb.Pointer = forms::MousePointer::Custom;
        lblWeb.MouseIcon = link_pointer_.get();
    }

    Label1.Move(120, 240, 6015, 2775);
    Label1.Caption = ContactText();
    Label1.ForeColor = rgb(255, 255, 255);
    Label1.BackStyle = 0;
    Label1.FontName = "Traditional Arabic";
    Label1.FontSize = 20.25f;
    Label1.FontBold = true;
    Label1.FontCharset = 178;
    Label1.Alignment = forms::TextAlignment::Center;
    Label1.TabIndex = 2;

    // Topmost first: the button, then the link above the contact text.
    set_z_order(Label1, true);
    set_z_order(lblWeb, true);
    set_z_order(cmdOk, true);

    cmdOk.on_click = [this] { cmdOk_Click(); };
    lblWeb.on_click = [this] { lblWeb_Click(); };
}

void FrmConfig::cmdOk_Click() { Unload(); }

// Opens the maker's address with the user's default browser, without
// waiting for it. A browser that cannot be started costs the user nothing
// more than the page: the dialog stays.
void FrmConfig::lblWeb_Click() {
    auto started = app().platform().open_web_address(std::string(maker::kWebHost));
    if (!started) platform::write_error_line(started.error().message);
}

}  // namespace tavrin::saver
