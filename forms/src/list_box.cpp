#include "tavrin/forms/list_box.h"

#include "tavrin/forms/application.h"
#include "tavrin/forms/form.h"
#include "tavrin/forms/runtime_error.h"

namespace tavrin::forms {

ListBox::ListBox(Form& form, std::string name) : Control(form, std::move(name)) {
    ListIndex.on_check([this](int i) {
        if (i < -1 || i >= ListCount()) {
            throw RuntimeError(err::InvalidPropertyValue, "Invalid property value");
        }
    });
    ListIndex.on_changed([this](int) { invalidate(); });
}

void ListBox::AddItem(std::string text) {
    rows_.push_back(std::move(text));
    invalidate();
}

void ListBox::Clear() {
    ListIndex = -1;
    rows_.clear();
    invalidate();
}

const std::string& ListBox::List(int index) const {
    if (index < 0 || index >= ListCount()) {
        throw RuntimeError(err::InvalidProcedureCall, "Invalid procedure call or argument");
    }
    return rows_[static_cast<std::size_t>(index)];
}

std::string ListBox::Text() const { return ListIndex >= 0 ? rows_[ListIndex] : std::string(); }

void ListBox::paint(platform::Painter& p, const platform::PixelRect& r) {
    p.fill_rect(r, platform::rgb(255, 255, 255));
    platform::TextBlock t;
    t.font = {"MS Sans Serif", 8.25f, false, false, false};
    int line = 16;
    for (int i = 0; i < ListCount() && i * line < r.h; ++i) {
        platform::PixelRect row{r.x + 1, r.y + 1 + i * line, r.w - 2, line};
        bool selected = i == ListIndex;
        if (selected) p.fill_rect(row, platform::rgb(0, 120, 215));
        t.utf8 = rows_[static_cast<std::size_t>(i)];
        t.color = selected ? platform::rgb(255, 255, 255) : 0;
        p.draw_text(t, row);
    }
}

}  // namespace tavrin::forms
