/* The stored images, embedded into the program. */
    .section .rodata
    .balign 16

#define EMBED(name, file)        \
    .global name##_data;         \
    .global name##_end;          \
name##_data:                     \
    .incbin file;                \
name##_end:                      \
    .byte 0;                     \
    .balign 16

EMBED(tobrenza_panorama_large, "panorama-2048.jpg")
EMBED(tobrenza_panorama_small, "panorama-1024.jpg")
EMBED(tobrenza_banner_medium, "banner-medium.jpg")
EMBED(tobrenza_banner_low, "banner-low.jpg")
EMBED(tobrenza_help_panel, "help-panel.jpg")
EMBED(tobrenza_icon, "icon-48.ppm")

    .section .note.GNU-stack,"",@progbits
