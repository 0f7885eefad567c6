// Stored pictures: images embedded into the program, decoded when first needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace forms {

class StdPicture {
  public:
    // A JPEG or binary PPM image held in memory that outlives the picture.
    StdPicture(const unsigned char* data, std::size_t size);
    ~StdPicture();
    StdPicture(const StdPicture&) = delete;
    StdPicture& operator=(const StdPicture&) = delete;

    int width() const;
    int height() const;
    // The size that the image's header gives, without decoding the pixels; 0 when the
    // header cannot be read.
    void header_size(int& width, int& height) const;
    // Top-down rows of red, green and blue bytes, decoded on first use and kept.
    const std::vector<std::uint8_t>& rgb() const;
    // Lets go of the decoded pixels; they are decoded again when needed.
    void release() const;
    // Whether the decoded pixels are held at the moment.
    bool decoded() const { return !rgb_.empty(); }
    // Writes the pixels as a Windows BMP holds them: rows from the bottom of the image up,
    // `stride` bytes apart, each pixel blue, green, red, and the bytes after a row's pixels
    // zero. A JPEG whose pixels are not held is decoded straight into that layout and not
    // kept. False when the image cannot be decoded or a row does not fit in `stride`.
    bool bmp_rows(std::uint8_t* rows, std::size_t stride) const;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    void decode() const;
    const unsigned char* data_;
    std::size_t size_;
    mutable int width_ = -1;
    mutable int height_ = -1;
    mutable std::vector<std::uint8_t> rgb_;
};

} // namespace forms
