#pragma once

// New ids are random version-4 UUIDs. The source is injectable so tests are deterministic.

#include <cstdint>
#include <set>
#include <string>

#include "arvelo/values.hpp"

namespace arvelo {

class IdSource {
public:
    virtual ~IdSource() = default;
    virtual std::string newUuid() = 0;  // lower-case canonical version-4 UUID
};

// The platform's cryptographic random source.
IdSource& systemIdSource();

// Deterministic UUIDs for tests: ...-4000-8000-000000000001, ...0002, ...
class SequentialIdSource : public IdSource {
public:
    std::string newUuid() override;
    std::uint64_t issued = 0;
};

std::string formatUuid(const unsigned char bytes[16]);

// The value as trimmed text when it is not empty and not yet in `seen`, else a new UUID; the result joins `seen`.
// Numbers become their decimal text; 0 counts as missing.
std::string uniqueStableId(const Json& value, std::set<std::string>& seen, IdSource& ids);

}  // namespace arvelo
