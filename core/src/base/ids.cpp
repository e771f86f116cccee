/*
 * Produces ids in UUID form, random ones from the system source and counted ones from
 * SequentialIdSource, and uses either to keep the ids in a set unique.
 */
#include "arvelo/ids.hpp"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace arvelo {
namespace {

class SystemIdSource : public IdSource {
public:
    std::string newUuid() override {
        unsigned char bytes[16];
        // getentropy is the platform's cryptographic source natively and crypto.getRandomValues in the page.
        if (getentropy(bytes, sizeof bytes) != 0) throw std::runtime_error("no random source");
        // Sets the version 4 and variant bits of a random UUID, keeping the other bits: 0xab in
        // byte 6 becomes 0x4b.
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
        return formatUuid(bytes);
    }
};

}  // namespace

std::string formatUuid(const unsigned char bytes[16]) {
    // 36 characters and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

IdSource& systemIdSource() {
    static SystemIdSource source;
    return source;
}

std::string SequentialIdSource::newUuid() {
    ++issued;
    char text[37];
    // The count is hexadecimal, so 10 ends in 00000000000a.
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llx", static_cast<unsigned long long>(issued));
    return text;
}

// Keeps the trimmed text on first sight; empty, zero, false or repeated values get a new id. The
// result is in `seen` either way.
std::string uniqueStableId(const Json& value, std::set<std::string>& seen, IdSource& ids) {
    std::string text = (value.is_number() && value.get<double>() == 0) ? std::string() : trimmedText(value);
    if (value.is_boolean() && !value.get<bool>()) text.clear();
    if (!text.empty() && seen.insert(text).second) return text;
    std::string fresh;
    do {
        fresh = ids.newUuid();
    } while (!seen.insert(fresh).second);
    return fresh;
}

}  // namespace arvelo
