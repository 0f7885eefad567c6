// The settings window: the key map in one picture box, and nothing to set.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"

namespace shell {

class FrmAyarlar : public forms::Form {
  public:
    // The one settings window of the process, created on first use.
    static FrmAyarlar& instance();

    forms::StdPicture help_image;
    forms::PictureBox Picture1;

  private:
    FrmAyarlar();
};

} // namespace shell
