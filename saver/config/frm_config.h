#pragma once
// The settings dialog: the maker's contact details, a web link and an OK
// button. There are no settings to change.
#include <memory>

#include "tavrin/forms/command_button.h"
#include "tavrin/forms/form.h"
#include "tavrin/forms/label.h"

namespace tavrin::saver {

class FrmConfig final : public forms::Form {
public:
    explicit FrmConfig(forms::Application& app);

    forms::CommandButton cmdOk;
    forms::Label lblWeb;
    forms::Label Label1;

    void cmdOk_Click();
    void lblWeb_Click();

private:
    std::unique_ptr<platform::Cursor> link_pointer_;
};

}  // namespace tavrin::saver
