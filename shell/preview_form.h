// The preview window: a hidden form whose black panel, with the saver's name and version,
// is lent to a host window for the small preview.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/timer.h"

#include <array>
#include <cstdint>

namespace shell {

class FrmÖnizleme : public forms::Form {
  public:
    // The one preview window of the process, created on first use; its timer ticks from
    // then on.
    static FrmÖnizleme& instance();

    forms::Timer Timer1;
    forms::PictureBox Picture1; // the panel lent to the host window
    std::array<forms::Label, 6> Label1;

    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Timer1_Timer();

  private:
    FrmÖnizleme();
};

} // namespace shell
