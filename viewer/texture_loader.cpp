#include "viewer/texture_loader.h"

#include "platform/forms/files.h"
#include "platform/forms/save_picture.h"
#include "viewer/form1.h"

#include <GL/gl.h>
#include <utility>

namespace viewer {

PanoramaChoice choose_panorama(Form1& form, std::int32_t max_texture_size) {
    if (max_texture_size == 1024) return {&form.Foto_Kucuk, &form.Foto_Dusuk_Mesaj};
    return {&form.Foto_Buyuk, &form.Foto_Orta_Mesaj};
}

TextureFilePaths texture_file_paths() {
    std::string runtime = forms::private_runtime_folder();
    if (runtime.empty()) return {};
    return {runtime, runtime + "/quendol", runtime + "/quendol/marvilet.com"};
}

void upload_panorama(const Bitmap& bitmap) {
    if (bitmap.pixel_data.empty()) return;
    glTexImage2D(GL_TEXTURE_2D, 0, 3, bitmap.info.biWidth, bitmap.info.biHeight, 0, GL_BGR_EXT,
                 GL_UNSIGNED_BYTE, bitmap.pixel_data.data());
}

// Turns the stored panorama into the one texture: saves the chosen image as a BMP in the
// temporary folder, reads it back, uploads it and deletes the file and the folder. Each
// step that fails is passed over; the later ones go on with what there is.
bool Form1::LoadGLTextures() {
    GLint max_texture_size = 0; // stays 0 without a rendering context
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_size);

    const TextureFilePaths paths = texture_file_paths();
    const int file_number = forms::FreeFile();
    forms::Kill(paths.file);    // a leftover of an earlier run; none is fine
    forms::RmDir(paths.folder); // fails while it holds other files, which then stay
    forms::MkDir(paths.folder); // fails when it is still there

    // The saved file's bytes are built here; the pixels are read back into the same memory,
    // which saves the page faults of a fresh buffer of the image's size.
    forms::LargeBuffer file_image;
    const PanoramaChoice choice = choose_panorama(*this, max_texture_size);
    forms::SavePicture(*choice.picture->Picture(), paths.file, file_image);
    choice.banner->SetVisible(true);

    forms::OpenForReading(paths.file, file_number);
    // Nothing is read when the open failed.
    Bitmap bitmap = read_bitmap(file_number, std::move(file_image));
    forms::Close(file_number);

    GLuint name = 0;
    glGenTextures(1, &name);
    texture_names.assign(1, static_cast<std::int32_t>(name));
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    upload_panorama(bitmap);

    forms::Kill(paths.file);
    forms::RmDir(paths.folder);
    forms::release_private_runtime_folder(paths.runtime);
    forms::LargeBuffer().swap(bitmap.pixel_data);
    return true;
}

} // namespace viewer
