#pragma once
#include <string>
#include <vector>

#include "tavrin/forms/control.h"

namespace tavrin::forms {

// An unsorted, single-selection list box.
class ListBox final : public Control {
public:
    ListBox(Form& form, std::string name);

    void AddItem(std::string text);
    // Removes every row; no row is selected afterwards.
    void Clear();
    int ListCount() const { return static_cast<int>(rows_.size()); }
    const std::string& List(int index) const;
    // The selected row, -1 for none. Any other value outside the rows is
    // refused with a run-time error.
    Property<int> ListIndex{-1};
    // The selected row's text; empty when no row is selected.
    std::string Text() const;

    bool windowed() const override { return true; }
    bool can_take_focus() const override { return true; }
    void paint(platform::Painter& painter, const platform::PixelRect& rect) override;

private:
    std::vector<std::string> rows_;
};

}  // namespace tavrin::forms
