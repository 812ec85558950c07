#include "tools/writers/packed_text_writer.h"

#include "tools/writers/deflate_writer.h"

namespace {

std::vector<uint8_t> filter1_encode(const std::vector<uint8_t>& bytes)
{
    const size_t n = bytes.size();
    std::vector<uint8_t> deltas(n), out(n);
    for (size_t i = 0; i < n; i++) deltas[i] = uint8_t(i < 2 ? bytes[i] : bytes[i] - bytes[i - 2]);
    for (size_t i = 0; i < n / 2; i++) {
        out[i] = deltas[2 * i];
        out[n / 2 + i] = deltas[2 * i + 1];
    }
    if (n & 1) out[n - 1] = deltas[n - 1];
    return out;
}

}  // namespace

std::vector<uint8_t> packed_text_file(const std::string& text, bool filtered)
{
    std::vector<uint8_t> plain(text.begin(), text.end());
    if (filtered) plain = filter1_encode(plain);
    const std::vector<uint8_t> body = deflate_compress(plain.data(), plain.size());
    std::vector<uint8_t> file = {'z', 'z', filtered ? uint8_t('w') : uint8_t('z'), 0};
    for (uint32_t v : {uint32_t(text.size()), uint32_t(body.size())})
        for (int k = 0; k < 4; k++) file.push_back(uint8_t(v >> (8 * k)));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}
