// Picture boxes: child windows that show a stored picture, hold labels and other picture
// boxes, take the focus and raise KeyDown, MouseMove and Paint.
#pragma once

#include "platform/forms/container.h"
#include "platform/forms/picture.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace forms {

class Form;

struct PictureBoxSettings {
    float left = 0; // in the container's scale units
    float top = 0;
    float width = 100;
    float height = 100;
    bool visible = true;
    bool border = true; // the standard single border; false: none
    ScaleMode scale = ScaleMode::Twips;
    std::optional<std::uint32_t> back_color = 0xFFFFFF; // none: nothing is painted behind
    const StdPicture* picture = nullptr;
    bool opengl_surface = false; // made with a visual that OpenGL can draw on
};

class PictureBox : public Container {
  public:
    PictureBox(Container& container, const PictureBoxSettings& settings);
    ~PictureBox() override;
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    HWND hWnd() const override { return hwnd_; }
    HDC hDC() const { return hwnd_; }
    ScaleMode scale_mode() const override { return s_.scale; }
    int border_pixels() const override { return s_.border ? kBorder : 0; }

    // Place and size in the container's scale units.
    float Left() const { return s_.left; }
    float Top() const { return s_.top; }
    float Width() const { return s_.width; }
    float Height() const { return s_.height; }
    void SetLeft(float v) { Move(v, s_.top, s_.width, s_.height); }
    void SetTop(float v) { Move(s_.left, v, s_.width, s_.height); }
    void SetWidth(float v) { Move(s_.left, s_.top, v, s_.height); }
    void SetHeight(float v) { Move(s_.left, s_.top, s_.width, v); }
    void Move(float left, float top, float width, float height);
    bool Visible() const { return s_.visible; }
    void SetVisible(bool visible);
    // The inner area in the box's own scale units.
    float ScaleWidth() const;
    float ScaleHeight() const;
    void SetFocus();
    const StdPicture* Picture() const { return s_.picture; }

    std::function<void(std::int16_t& key_code, std::int16_t shift)> KeyDown;
    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> MouseMove;
    std::function<void()> Paint;

    static constexpr int kBorder = 2;

  private:
    static LRESULT window_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    void paint();
    void place();

    Container& container_;
    PictureBoxSettings s_;
    HWND hwnd_ = 0;
};

} // namespace forms
