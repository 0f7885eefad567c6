#include "platform/forms/picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <jpeglib.h>
#include <new>
#include <stdexcept>
#include <string>

namespace forms {
namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void on_jpeg_error(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

bool is_ppm(const unsigned char* d, std::size_t n) {
    return n > 2 && d[0] == 'P' && d[1] == '6';
}

// Reads "P6 <w> <h> <max>\n" and the pixels; answers false on a malformed file.
bool read_ppm(const unsigned char* d, std::size_t n, int& w, int& h,
              std::vector<std::uint8_t>* rgb) {
    std::size_t pos = 2;
    int fields[3] = {0, 0, 0};
    for (int& f : fields) {
        while (pos < n && (d[pos] == ' ' || d[pos] == '\n' || d[pos] == '\r' || d[pos] == '\t'))
            ++pos;
        if (pos >= n || d[pos] < '0' || d[pos] > '9') return false;
        while (pos < n && d[pos] >= '0' && d[pos] <= '9' && f < 100000)
            f = f * 10 + (d[pos++] - '0');
    }
    ++pos; // the one blank after the maximum
    w = fields[0];
    h = fields[1];
    std::size_t bytes = static_cast<std::size_t>(w) * h * 3;
    if (fields[2] != 255 || pos + bytes > n) return false;
    if (rgb) rgb->assign(d + pos, d + pos + bytes);
    return true;
}

// Where decoded rows go: the top row at `top`, each next row `step` bytes further on
// (negative for rows stored from the bottom up). A null `top` declines the image.
struct Rows {
    std::uint8_t* top = nullptr;
    std::ptrdiff_t step = 0;
};

// Reads a JPEG's header, or with `place` decodes it in the colour space asked for: once its
// size is known, `place(width, height)` says where the rows go. False when the data cannot
// be read or the image is declined.
bool read_jpeg(const unsigned char* data, std::size_t size, int& width, int& height,
               J_COLOR_SPACE space, const std::function<Rows(int, int)>* place) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = on_jpeg_error;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    width = static_cast<int>(info.image_width);
    height = static_cast<int>(info.image_height);
    if (!place) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    info.out_color_space = space;
    jpeg_start_decompress(&info);
    const Rows rows =
        (*place)(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (!rows.top) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows.top + rows.step * static_cast<std::ptrdiff_t>(info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

StdPicture::StdPicture(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
StdPicture::~StdPicture() = default;

int StdPicture::width() const {
    if (width_ < 0) decode();
    return width_;
}

int StdPicture::height() const {
    if (height_ < 0) decode();
    return height_;
}

const std::vector<std::uint8_t>& StdPicture::rgb() const {
    if (rgb_.empty()) decode();
    return rgb_;
}

void StdPicture::release() const {
    std::vector<std::uint8_t>().swap(rgb_);
}

void StdPicture::header_size(int& w, int& h) const {
    if (width_ >= 0) {
        w = width_;
        h = height_;
        return;
    }
    bool ok = is_ppm(data_, size_) ? read_ppm(data_, size_, w, h, nullptr)
                                   : read_jpeg(data_, size_, w, h, JCS_RGB, nullptr);
    if (!ok) w = h = 0;
}

void StdPicture::decode() const {
    width_ = height_ = 0;
    bool ok = false;
    if (is_ppm(data_, size_)) {
        ok = read_ppm(data_, size_, width_, height_, &rgb_);
    } else {
        const std::function<Rows(int, int)> place = [this](int w, int h) {
            try {
                rgb_.resize(static_cast<std::size_t>(w) * h * 3);
            } catch (const std::bad_alloc&) {
                return Rows{}; // no memory for the pixels: the decoder lets go of its own
            }
            return Rows{rgb_.data(), static_cast<std::ptrdiff_t>(w) * 3};
        };
        ok = read_jpeg(data_, size_, width_, height_, JCS_RGB, &place);
    }
    if (!ok) {
        rgb_.clear();
        width_ = height_ = 0;
    }
}

bool StdPicture::bmp_rows(std::uint8_t* rows, std::size_t stride) const {
    int w = 0, h = 0;
    header_size(w, h);
    const std::size_t row_bytes = static_cast<std::size_t>(w) * 3;
    if (w <= 0 || h <= 0 || stride < row_bytes) return false;
    std::uint8_t* const bottom_row = rows + stride * static_cast<std::size_t>(h - 1);
    bool ok = false;
    if (rgb_.empty() && !is_ppm(data_, size_)) {
        // Straight from the JPEG into the file's layout, with no copy of the image between.
        const std::function<Rows(int, int)> place = [&](int out_w, int out_h) {
            return out_w == w && out_h == h ? Rows{bottom_row, -static_cast<std::ptrdiff_t>(stride)}
                                            : Rows{};
        };
        int out_w = 0, out_h = 0;
        ok = read_jpeg(data_, size_, out_w, out_h, JCS_EXT_BGR, &place);
        width_ = ok ? w : 0; // the whole image has been decoded: its size is known for good
        height_ = ok ? h : 0;
    } else {
        const bool held = decoded();
        const std::vector<std::uint8_t>& rgb = this->rgb();
        ok = rgb.size() >= row_bytes * h;
        for (int y = 0; ok && y < h; ++y) {
            const std::uint8_t* in = rgb.data() + row_bytes * y;
            std::uint8_t* out = bottom_row - stride * static_cast<std::size_t>(y);
            for (int x = 0; x < w; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
        if (!held) release();
    }
    if (ok && stride > row_bytes)
        for (int y = 0; y < h; ++y)
            std::memset(rows + stride * static_cast<std::size_t>(y) + row_bytes, 0,
                        stride - row_bytes);
    return ok;
}

} // namespace forms
