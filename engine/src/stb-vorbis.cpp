// The whole stb_vorbis decoder is compiled here, once; other files include its declarations only.
#include <stb/stb_vorbis.h>
