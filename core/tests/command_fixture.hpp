#pragma once

// A record held as the page's engine holds it, and the commands sent to it: every answer is checked to list
// exactly the changes that turn the record as it was into the record now held, so that a page mirroring
// them holds what the engine holds.

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "arvelo/ids.hpp"
#include "dispatch.hpp"

namespace arvelo::fixtures {

class HeldRecord {
public:
    using json = bindings::json;

    HeldRecord(std::string today, std::string now) : clock{std::move(today), std::move(now), &ids} {}

    // The command's answer, {changes, result}.
    json run(const std::string& op, const json& args) {
        const std::string before = held.text();
        auto response = held.handle(json{{"op", op}, {"args", args}}.dump(), clock);
        EXPECT_TRUE(response.ok) << response.text;
        json answer = json::parse(response.text)["result"];
        bindings::HeldState mirror;
        EXPECT_TRUE(mirror.load(before).ok);
        EXPECT_TRUE(mirror.update(answer["changes"].dump()).ok);
        EXPECT_EQ(mirror.text(), held.text()) << op;
        return answer;
    }
    // The refusal of a command that must be refused.
    std::string error(const std::string& op, const json& args) {
        auto response = held.handle(json{{"op", op}, {"args", args}}.dump(), clock);
        EXPECT_FALSE(response.ok) << response.text;
        return json::parse(response.text).value("error", "");
    }
    json stored() const { return json::parse(held.text()); }

    SequentialIdSource ids;
    bindings::RequestContext clock;
    bindings::HeldState held;
};

// The paths an answer changed, in order.
inline bindings::json changedPaths(const bindings::json& answer) {
    bindings::json list = bindings::json::array();
    for (const auto& change : answer["changes"]) list.push_back(change["path"]);
    return list;
}

}  // namespace arvelo::fixtures
