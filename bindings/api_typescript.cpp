// The page's typed API, written from the operations' declarations: `arvelo-engine --api-ts` prints it and the
// build stores it as web/src/core/api.ts, so that the page names operations, arguments and answers only
// through it, and the TypeScript compiler sees every change on the engine's side.

#include <sstream>
#include <stdexcept>

#include "api_shapes.hpp"
#include "dispatch.hpp"

namespace arvelo::bindings {
namespace {

// A declared object as an interface, one field a line; anything else as a type alias.
std::string declaration(const std::string& name, const api::TypeRef& type) {
    if (type->kind != api::Type::Kind::Object) return "export type " + name + " = " + api::typeScript(type) + ";\n";
    std::string out = "export interface " + name + " {\n";
    for (const api::Field& field : type->fields) {
        const std::string shown = api::typeScript(api::object({field}));  // "{ name?: T; }" with the name quoted if needed
        out += "  " + shown.substr(2, shown.size() - 4) + "\n";
    }
    if (type->open) out += "  [key: string]: unknown;\n";
    return out + "}\n";
}

std::string operation(const std::string& name, const Operation& operation) {
    if (!operation.declared) throw std::logic_error(name + " ist nicht deklariert");
    std::string params;
    std::string args;
    std::string lent;
    const auto& declared = operation.signature.params;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const api::Param& param = declared[i];
        if (param.type->kind == api::Type::Kind::State) {
            lent = i == 0 ? "true" : std::to_string(i);
            continue;
        }
        if (!params.empty()) params += ", ";
        params += param.name + (param.optional ? "?: " : ": ") + api::typeScript(param.type);
        if (!args.empty()) args += ", ";
        args += param.name;
    }
    const std::string result = api::typeScript(operation.signature.result);
    if (operation.command) {
        return "  " + name + ": (" + params + "): Command<" + result + "> => command(\"" + name + "\", [" + args + "]),\n";
    }
    std::string out = "  " + name + ": (" + params + "): Call<" + result + "> => call(\"" + name + "\", [" + args + "]";
    if (!lent.empty()) out += ", " + lent;
    return out + "),\n";
}

}  // namespace

std::string apiTypeScript() {
    const auto& table = operations();  // builds the table, and with it every declared shape
    std::ostringstream out;
    out << "// Written by the build from the engine's declarations (`arvelo-engine --api-ts`); do not edit.\n"
           "// A parameter that is the state record is not passed: the engine lends the record it holds.\n"
           "// A command changes the held record itself; the store mirrors the changes it answers.\n\n"
           "import { call, command, type Call, type Command, type StateRecord } from \"./call.js\";\n\n"
           "export type { StateRecord };\n\n";
    for (const auto& [name, type] : api::declaredTypes()) out << declaration(name, type) << '\n';
    out << "export const ops = {\n";
    for (const auto& [name, entry] : table) out << operation(name, entry);
    out << "} as const;\n";
    return out.str();
}

}  // namespace arvelo::bindings
