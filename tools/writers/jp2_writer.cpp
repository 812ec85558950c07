#include "tools/writers/jp2_writer.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

namespace {

struct Sink {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

OPJ_SIZE_T sink_write(void* buffer, OPJ_SIZE_T n, void* user)
{
    Sink* s = static_cast<Sink*>(user);
    if (s->position + n > s->bytes.size()) s->bytes.resize(s->position + n);
    memcpy(s->bytes.data() + s->position, buffer, n);
    s->position += n;
    return n;
}

OPJ_OFF_T sink_skip(OPJ_OFF_T n, void* user)
{
    Sink* s = static_cast<Sink*>(user);
    s->position = size_t(OPJ_OFF_T(s->position) + n);
    if (s->position > s->bytes.size()) s->bytes.resize(s->position);
    return n;
}

OPJ_BOOL sink_seek(OPJ_OFF_T to, void* user)
{
    Sink* s = static_cast<Sink*>(user);
    s->position = size_t(to);
    if (s->position > s->bytes.size()) s->bytes.resize(s->position);
    return OPJ_TRUE;
}

void quiet(const char*, void*) {}

}  // namespace

std::vector<uint8_t> jp2_write_memory(int width, int height, const std::vector<std::vector<int32_t>>& planes,
                                      const Jp2WriteOptions& options)
{
    const int n = int(planes.size());
    if (n < 1 || n > 4 || width < 1 || height < 1) return {};
    opj_image_cmptparm_t parameters[4];
    memset(parameters, 0, sizeof parameters);
    for (int k = 0; k < n; k++) {
        const int d = options.subsample_chroma && k > 0 ? 2 : 1;
        parameters[k].dx = OPJ_UINT32(d);
        parameters[k].dy = OPJ_UINT32(d);
        parameters[k].w = OPJ_UINT32((width + d - 1) / d);
        parameters[k].h = OPJ_UINT32((height + d - 1) / d);
        parameters[k].prec = OPJ_UINT32(options.precision);
        parameters[k].sgnd = 0;
        if (planes[size_t(k)].size() != size_t(parameters[k].w) * parameters[k].h) return {};
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(n), parameters, n >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (!image) return {};
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    for (int k = 0; k < n; k++)
        memcpy(image->comps[k].data, planes[size_t(k)].data(), planes[size_t(k)].size() * sizeof(int32_t));
    if (n == 4) image->comps[3].alpha = 1;

    opj_cparameters_t setup;
    opj_set_default_encoder_parameters(&setup);
    setup.tcp_numlayers = 1;
    setup.tcp_rates[0] = 0;  // lossless
    setup.cp_disto_alloc = 1;
    // Each level halves the picture: as many as the smaller side allows.
    int levels = 1;
    while (levels < 6 && (std::min(width, height) >> levels) > 0) levels++;
    setup.numresolution = levels;
    opj_codec_t* codec = opj_create_compress(options.boxes ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_set_error_handler(codec, quiet, nullptr);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_info_handler(codec, quiet, nullptr);
    Sink sink;
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, sink_write);
    opj_stream_set_skip_function(stream, sink_skip);
    opj_stream_set_seek_function(stream, sink_seek);
    const bool ok = opj_setup_encoder(codec, &setup, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok) return {};
    return sink.bytes;
}
