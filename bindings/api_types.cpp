/*
 * Builds descriptions of JSON shapes as trees of immutable nodes and walks them in two ways: check
 * holds a value against a tree, and typeScript prints the tree as source text. Named shapes live
 * in one registry that declare fills and check reads. A named node carries only its name and is
 * resolved while checking, so a shape may refer to another one, or to itself, before that is
 * declared. The declaration has to be in the registry by the time a value is checked against the
 * name.
 */
#include "api_types.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace arvelo::bindings::api {
namespace {

// The node is const behind a shared pointer, so one node can sit in many shapes without being
// copied or changed. `open` stays false here; openObject sets it itself.
TypeRef make(Type::Kind kind, std::string text = {}, std::vector<TypeRef> items = {}, std::vector<Field> fields = {}) {
    return std::make_shared<const Type>(Type{kind, std::move(text), std::move(items), std::move(fields)});
}

// A static inside the function is built on first use, so declare works however early it is called.
// A vector rather than a map keeps the order of declaration, which is also the order in which the
// interfaces are printed.
std::vector<std::pair<std::string, TypeRef>>& registry() {
    static std::vector<std::pair<std::string, TypeRef>> types;
    return types;
}

// Answers null for an unknown name. The pointer is returned by value, so it stays good when the
// registry grows and moves its elements.
TypeRef lookup(const std::string& name) {
    for (const auto& [declared, type] : registry()) {
        if (declared == name) return type;
    }
    return nullptr;
}

const char* kindName(Type::Kind kind) {
    switch (kind) {
        case Type::Kind::Text: return "Text";
        case Type::Kind::Number: return "Zahl";
        case Type::Kind::Boolean: return "Wahrheitswert";
        case Type::Kind::Null: return "null";
        case Type::Kind::State: return "Zustand (Objekt)";
        case Type::Kind::List: return "Liste";
        case Type::Kind::Map: case Type::Kind::Object: return "Objekt";
        default: return "Wert";
    }
}

// Walks value and type together, depth first, and stops at the first misfit; nullopt means that
// the value fits. `at` is the path walked so far, empty at the top, and each level appends its own
// step: "entries", then "entries[2]", then "entries[2].date".
std::optional<std::string> check(const json& value, const TypeRef& type, const std::string& at) {
    // At the top there is no path to show, so the message starts with "Antwort", as in "Antwort:
    // Text erwartet".
    auto expected = [&](const std::string& what) { return std::optional<std::string>((at.empty() ? "Antwort" : at) + ": " + what + " erwartet"); };
    switch (type->kind) {
        case Type::Kind::Text: return value.is_string() ? std::nullopt : expected(kindName(type->kind));
        case Type::Kind::Number: return value.is_number() ? std::nullopt : expected(kindName(type->kind));
        case Type::Kind::Boolean: return value.is_boolean() ? std::nullopt : expected(kindName(type->kind));
        case Type::Kind::Null: return value.is_null() ? std::nullopt : expected(kindName(type->kind));
        case Type::Kind::Any: return std::nullopt;
        case Type::Kind::State: return value.is_object() ? std::nullopt : expected(kindName(type->kind));
        case Type::Kind::Literal:
            // The test for a string has to come first, because get_ref throws on a value of
            // another kind.
            return value.is_string() && value.get_ref<const std::string&>() == type->text ? std::nullopt
                                                                                           : expected("\"" + type->text + "\"");
        case Type::Kind::List: {
            if (!value.is_array()) return expected(kindName(type->kind));
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (auto found = check(value[i], type->items[0], at + "[" + std::to_string(i) + "]")) return found;
            }
            return std::nullopt;
        }
        case Type::Kind::Tuple: {
            // The length is compared before the places, which keeps items[i] in range in the loop
            // below.
            if (!value.is_array() || value.size() != type->items.size()) {
                return expected("Liste aus " + std::to_string(type->items.size()) + " Werten");
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (auto found = check(value[i], type->items[i], at + "[" + std::to_string(i) + "]")) return found;
            }
            return std::nullopt;
        }
        case Type::Kind::Map: {
            if (!value.is_object()) return expected(kindName(type->kind));
            for (const auto& [key, item] : value.items()) {
                if (auto found = check(item, type->items[0], at + "[\"" + key + "\"]")) return found;
            }
            return std::nullopt;
        }
        case Type::Kind::Object: {
            if (!value.is_object()) return expected(kindName(type->kind));
            for (const Field& field : type->fields) {
                auto item = value.find(field.name);
                const std::string place = at.empty() ? field.name : at + "." + field.name;
                if (item == value.end()) {
                    // Only absence is excused by `optional`. A field that is present must fit its
                    // type, so an optional text sent as null is still a mismatch.
                    if (!field.optional) return place + ": fehlt";
                    continue;
                }
                if (auto found = check(*item, field.type, place)) return found;
            }
            // Runs after the declared fields, so a missing or wrong field is reported before an
            // undeclared one. For an open object the condition fails at once and further keys
            // pass.
            for (auto item = value.begin(); item != value.end() && !type->open; ++item) {
                const std::string& key = item.key();
                const bool declared = std::any_of(type->fields.begin(), type->fields.end(),
                                                  [&](const Field& field) { return field.name == key; });
                if (!declared) return (at.empty() ? key : at + "." + key) + ": nicht deklariert";
            }
            return std::nullopt;
        }
        case Type::Kind::Union: {
            // One fitting choice is enough. If none fits, the first choice's complaint is
            // reported: a number held against maybe(text()) yields "Text erwartet" and does not
            // mention null.
            std::optional<std::string> first;
            for (const TypeRef& choice : type->items) {
                auto found = check(value, choice, at);
                if (!found) return std::nullopt;
                if (!first) first = found;
            }
            return first;
        }
        case Type::Kind::Named: {
            TypeRef declared = lookup(type->text);
            // A name without a declaration is reported as a mismatch, not thrown, so it shows up
            // with the path where it was used.
            if (!declared) return (at.empty() ? "Antwort" : at) + ": Typ " + type->text + " ist nicht deklariert";
            return check(value, declared, at);
        }
    }
    return std::nullopt;
}

// Decides whether a field name can stand unquoted in TypeScript: "from" and "_id" can, "2nd" and
// "a-b" cannot. The casts are needed because the character functions are undefined for negative
// char values.
bool identifier(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; });
}

}  // namespace

TypeRef text() { return make(Type::Kind::Text); }
TypeRef number() { return make(Type::Kind::Number); }
TypeRef boolean() { return make(Type::Kind::Boolean); }
TypeRef null() { return make(Type::Kind::Null); }
TypeRef any() { return make(Type::Kind::Any); }
TypeRef state() { return make(Type::Kind::State); }
TypeRef literal(std::string value) { return make(Type::Kind::Literal, std::move(value)); }
TypeRef list(TypeRef item) { return make(Type::Kind::List, {}, {std::move(item)}); }
TypeRef tuple(std::vector<TypeRef> places) { return make(Type::Kind::Tuple, {}, std::move(places)); }
TypeRef map(TypeRef value) { return make(Type::Kind::Map, {}, {std::move(value)}); }
TypeRef oneOf(std::vector<TypeRef> choices) { return make(Type::Kind::Union, {}, std::move(choices)); }
// The type goes before null because check reports the first choice's mismatch, which is the more
// telling one.
TypeRef maybe(TypeRef type) { return oneOf({std::move(type), null()}); }
TypeRef object(std::vector<Field> fields) { return make(Type::Kind::Object, {}, {}, std::move(fields)); }
TypeRef openObject(std::vector<Field> fields) {
    return std::make_shared<const Type>(Type{Type::Kind::Object, {}, {}, std::move(fields), true});
}
TypeRef named(const std::string& name) { return make(Type::Kind::Named, name); }

Field optional(std::string name, TypeRef type) { return Field{std::move(name), std::move(type), true}; }
Param opt(std::string name, TypeRef type) { return Param{std::move(name), std::move(type), true}; }

// The first declaration of a name wins; a later one is dropped without notice, and both callers
// get the same reference by name. Two different shapes therefore need two names.
TypeRef declare(const std::string& name, TypeRef type) {
    if (!lookup(name)) registry().emplace_back(name, std::move(type));
    return named(name);
}

// This is the live registry, not a copy, so nothing may be declared while a caller loops over it.
const std::vector<std::pair<std::string, TypeRef>>& declaredTypes() { return registry(); }

std::optional<std::string> mismatch(const json& value, const TypeRef& type) { return check(value, type, ""); }

// A named type prints as its bare name, which ends the recursion there, even for a shape that
// contains itself.
std::string typeScript(const TypeRef& type) {
    switch (type->kind) {
        case Type::Kind::Text: return "string";
        case Type::Kind::Number: return "number";
        case Type::Kind::Boolean: return "boolean";
        case Type::Kind::Null: return "null";
        case Type::Kind::Any: return "unknown";
        case Type::Kind::State: return "StateRecord";
        // Dumping the text as JSON adds the quotes and escapes what needs escaping.
        case Type::Kind::Literal: return json(type->text).dump();
        case Type::Kind::List: {
            const std::string item = typeScript(type->items[0]);
            // In TypeScript [] binds tighter than |, so a list of maybe(text()) must print as
            // (string | null)[]; without the parentheses it would mean a string or a list of
            // nulls. A named union prints as one word and needs none.
            return type->items[0]->kind == Type::Kind::Union ? "(" + item + ")[]" : item + "[]";
        }
        case Type::Kind::Tuple: {
            std::string out;
            for (const TypeRef& place : type->items) out += (out.empty() ? "" : ", ") + typeScript(place);
            return "[" + out + "]";
        }
        case Type::Kind::Map: return "Record<string, " + typeScript(type->items[0]) + ">";
        case Type::Kind::Object: {
            // The interface writer in api_typescript.cpp cuts two characters from each end of this
            // text, turning "{ note?: string; }" into "note?: string;". The spacing around the
            // braces must therefore stay as it is.
            std::string out = "{ ";
            for (const Field& field : type->fields) {
                out += (identifier(field.name) ? field.name : json(field.name).dump()) + (field.optional ? "?: " : ": ") +
                       typeScript(field.type) + "; ";
            }
            return out + (type->open ? "[key: string]: unknown; }" : "}");
        }
        case Type::Kind::Union: {
            std::string out;
            for (const TypeRef& choice : type->items) out += (out.empty() ? "" : " | ") + typeScript(choice);
            return out;
        }
        case Type::Kind::Named: return type->text;
    }
    return "unknown";
}

}  // namespace arvelo::bindings::api
