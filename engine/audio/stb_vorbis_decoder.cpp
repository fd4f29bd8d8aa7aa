// The engine's own build of the Vorbis decoder: every allocation it makes goes through the
// audio clip loader (audio_clip.cpp), which refuses sizes no real stream asks for and frees
// what the decoder leaves behind when a damaged stream stops it halfway.
#include <alloca.h>
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" void* VvVorbisAllocate(size_t size);
extern "C" void VvVorbisRelease(void* block);

#define malloc(size) VvVorbisAllocate(size)
#define free(block) VvVorbisRelease(block)
#include <stb_vorbis.h>
