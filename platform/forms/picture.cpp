#include "platform/forms/picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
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

void StdPicture::decode() const {
    width_ = height_ = 0;
    if (is_ppm(data_, size_)) {
        if (!read_ppm(data_, size_, width_, height_, &rgb_)) width_ = height_ = 0;
        return;
    }
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = on_jpeg_error;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        rgb_.clear();
        width_ = height_ = 0;
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data_, static_cast<unsigned long>(size_));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width_ = static_cast<int>(info.output_width);
    height_ = static_cast<int>(info.output_height);
    rgb_.resize(static_cast<std::size_t>(width_) * height_ * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb_.data() + static_cast<std::size_t>(info.output_scanline) * width_ * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

} // namespace forms
