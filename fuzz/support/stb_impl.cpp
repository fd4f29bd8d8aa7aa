// The stb decoders the engine takes from the system library, compiled with the fuzz build's
// instrumentation in its place. (The Vorbis decoder is the audio module's own build.) As C++,
// where the byte shifts that assemble their big-endian numbers are defined to wrap, as they do
// in the compiled library.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
