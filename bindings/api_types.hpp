#pragma once

// The shapes of the engine's arguments and answers, declared once beside each operation. From them the build
// writes the page's typed API (`arvelo-engine --api-ts`), and checked builds hold every answer against its
// declaration, so that a field renamed on one side fails on the other: in the TypeScript compiler or in a test.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace arvelo::bindings::api {

using json = nlohmann::ordered_json;

struct Type;
using TypeRef = std::shared_ptr<const Type>;

struct Field {
    std::string name;
    TypeRef type;
    bool optional = false;
};

struct Type {
    enum class Kind { Text, Number, Boolean, Null, Any, State, Literal, List, Tuple, Map, Object, Union, Named };
    Kind kind;
    std::string text;              // Literal: the value; Named: the type's name
    std::vector<TypeRef> items;    // List, Map: the element; Tuple: each place; Union: the choices
    std::vector<Field> fields;     // Object
    bool open = false;             // Object: may carry further keys (stored data keeps unknown keys)
};

TypeRef text();
TypeRef number();
TypeRef boolean();
TypeRef null();
// Any JSON value: data the engine repairs or passes through (stored records, answers of questionnaires).
TypeRef any();
// The state record. A parameter of this type is the record the engine holds: the page lends it, never sends it.
TypeRef state();
TypeRef literal(std::string value);
TypeRef list(TypeRef item);
TypeRef tuple(std::vector<TypeRef> places);  // a list of exactly these
TypeRef map(TypeRef value);  // an object with any keys
TypeRef oneOf(std::vector<TypeRef> choices);
TypeRef maybe(TypeRef type);  // the type or null
TypeRef object(std::vector<Field> fields);
// An object of stored data: the declared fields, and whatever else the record carries.
TypeRef openObject(std::vector<Field> fields);
// A declared type by its name (see `declare`).
TypeRef named(const std::string& name);

Field optional(std::string name, TypeRef type);

// Names a shape for the page (an interface of the generated API); answers `named(name)`.
TypeRef declare(const std::string& name, TypeRef type);
const std::vector<std::pair<std::string, TypeRef>>& declaredTypes();

struct Param {
    std::string name;
    TypeRef type;
    bool optional = false;
};
Param opt(std::string name, TypeRef type);

struct Signature {
    std::vector<Param> params;
    TypeRef result;
};

// The first place where `value` does not fit `type` ("entries[2].date: Text erwartet"), or nothing.
std::optional<std::string> mismatch(const json& value, const TypeRef& type);

// The TypeScript text of a type.
std::string typeScript(const TypeRef& type);

}  // namespace arvelo::bindings::api
