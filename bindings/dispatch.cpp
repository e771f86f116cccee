#include "dispatch.hpp"

#include <utility>

#include "arvelo/dates.hpp"
#include "arvelo/json_text.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

std::map<std::string, Operation> buildTable() {
    OperationTable table;
    registerCoreOperations(table);
    registerCalendarOperations(table);
    registerContractOperations(table);
    registerScheduleOperations(table);
    registerStateOperations(table);
    registerCreditOperations(table);
    registerVacationOperations(table);
    registerWarningOperations(table);
    registerAccountingOperations(table);
    registerMonthViewOperations(table);
    registerObservationOperations(table);
    registerSelfReflectionOperations(table);
    registerMonthCommands(table);
    registerSettingsCommands(table);
    registerNotesCommands(table);
    registerScheduleCommands(table);
    return table.take();
}

// {"ok": true, "result": VALUE} or {"ok": false, "error": VALUE}, the value written in place.
Response respond(bool ok, const json& value) {
    Response response{ok, ok ? "{\"ok\":true,\"result\":" : "{\"ok\":false,\"error\":"};
    appendJsonText(response.text, value);
    response.text.push_back('}');
    return response;
}

Response refused(const std::string& message) { return respond(false, json(message)); }

Response answered(const json& result) { return respond(true, result); }

// The refusal of a text too long to be parsed; nothing for any other text.
std::optional<Response> sizeRefusal(std::string_view text) {
    if (text.size() <= MAX_REQUEST_BYTES) return std::nullopt;
    return refused("Anfrage ist zu groß (mehr als " + std::to_string(MAX_REQUEST_BYTES / (1024 * 1024)) + " MB)");
}

std::optional<json> parseRequest(std::string_view text, Response& refusal) {
    bool tooDeep = false;
    auto request = parseJsonText(text, &tooDeep);
    if (tooDeep) {
        refusal = refused("Anfrage ist zu tief verschachtelt (höchstens " + std::to_string(MAX_JSON_DEPTH) + " Ebenen)");
    } else if (!request) {
        refusal = refused("Anfrage ist kein gültiges JSON");
    } else if (!request->is_object()) {
        refusal = refused("Anfrage muss ein JSON-Objekt sein");
        request.reset();
    }
    return request;
}

// The request's today and now over the fallback; false with the refusal when one is no date (today) or no
// point in time (now): closing a month compares today as text, stamps are stored as they come.
bool readClock(const json& request, RequestContext& context, Response& refusal) {
    if (auto found = request.find("today"); found != request.end()) {
        if (!found->is_string() || !isValidIsoDate(found->get_ref<const std::string&>())) {
            refusal = refused("\"today\" muss ein Datum der Form JJJJ-MM-TT sein");
            return false;
        }
        context.today = found->get<std::string>();
    }
    if (auto found = request.find("now"); found != request.end()) {
        if (!found->is_string() || toIsoDate(*found).empty()) {
            refusal = refused("\"now\" muss ein Zeitpunkt nach ISO 8601 sein (JJJJ-MM-TTThh:mm:ss.sssZ)");
            return false;
        }
        context.now = found->get<std::string>();
    }
    return true;
}

bool flag(const json& call, const char* key) {
    auto found = call.find(key);
    return found != call.end() && found->is_boolean() && found->get<bool>();
}

// Lends the held record to a call as its first argument and takes it back afterwards, thrown or not.
class LentState {
public:
    // On the array itself: json::insert copies even what it is handed to move.
    LentState(json& args, std::optional<json>& held, std::size_t position)
        : items_(args.get_ref<json::array_t&>()), held_(held), position_(std::min(position, items_.size())) {
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position_), std::move(*held_));
    }
    ~LentState() { *held_ = std::move(items_[position_]); }
    LentState(const LentState&) = delete;
    LentState& operator=(const LentState&) = delete;

private:
    json::array_t& items_;
    std::optional<json>& held_;
    std::size_t position_;
};

bool applyChange(json& root, const json& change);

// A command on the held record: its changes are applied when it succeeds and answered with its outcome.
Response answerCommand(const std::string& name, const Operation& operation, const json& args,
                       const RequestContext& context, std::optional<json>& held) {
    Changes changes;
    json result = operation.command(*held, args, context, changes);
#ifdef ARVELO_CHECK_ANSWERS
    if (!operation.declared) return refused(name + " ist nicht deklariert");
    if (auto found = api::mismatch(result, operation.signature.result)) {
        return refused(name + ": Antwort passt nicht zur Deklaration (" + *found + ")");
    }
#endif
    for (const auto& change : changes.list()) {
        if (!applyChange(*held, change)) {
            // A command's own change that does not fit is the engine's fault; the page reloads the record.
            held.reset();
            return refused(name + ": Änderung passt nicht zum Zustand: " + jsonText(change["path"]));
        }
    }
    return answered(json{{"changes", changes.list()}, {"result", std::move(result)}});
}

// One call of a request; `held` is null where no record is kept (the command-line tool). The call's
// arguments are moved out of it: a request is answered once, and its arguments may be a whole record.
Response answerCall(json& call, const RequestContext& context, std::optional<json>* held) {
    if (!call.is_object()) return refused("Aufruf muss ein JSON-Objekt sein");
    auto op = call.find("op");
    if (op == call.end() || !op->is_string()) return refused("Anfrage ohne Operation (\"op\")");
    const std::string& name = op->get_ref<const std::string&>();
    const auto& table = operations();
    auto operation = table.find(name);
    if (operation == table.end()) return refused("Unbekannte Operation: " + name);

    json args = json::array();
    if (auto found = call.find("args"); found != call.end()) {
        if (!found->is_array()) return refused("\"args\" muss eine Liste sein");
        args = std::move(*found);
    }
    // true lends the record as the first argument; a number names its place among the arguments.
    std::optional<std::size_t> statePosition;
    if (flag(call, "withState")) statePosition = 0;
    if (auto found = call.find("withState"); found != call.end() && found->is_number_unsigned()) {
        statePosition = found->get<std::size_t>();
    }
    const bool withState = statePosition.has_value();
    const bool adopt = flag(call, "adopt");
    const bool command = static_cast<bool>(operation->second.command);
    if ((withState || adopt || command) && !held) return refused("Hier wird kein Zustand gehalten");
    if ((withState || command) && !held->has_value()) return refused("Kein Zustand geladen");
    if (command && (withState || adopt)) return refused(name + " ändert den gehaltenen Zustand selbst");

    try {
        if (command) return answerCommand(name, operation->second, args, context, *held);
        json result;
        if (withState) {
            LentState lent(args, *held, *statePosition);
            result = operation->second.handler(args, context);
        } else {
            result = operation->second.handler(args, context);
        }
#ifdef ARVELO_CHECK_ANSWERS
        // Checked builds hold every answer against its declaration, so that the page's API cannot drift.
        if (!operation->second.declared) return refused(name + " ist nicht deklariert");
        if (auto found = api::mismatch(result, operation->second.signature.result)) {
            return refused(name + ": Antwort passt nicht zur Deklaration (" + *found + ")");
        }
#endif
        if (!adopt) return answered(result);
        if (!result.is_object()) return refused(name + " ergibt keinen Zustand");
        Response response = answered(result);
        *held = std::move(result);
        return response;
    } catch (const ArgumentError& error) {
        return refused(error.what());
    } catch (const json::exception& error) {
        // A value of the wrong type where a handler reads its arguments.
        return refused(std::string("Argumente passen nicht zur Operation: ") + error.what());
    } catch (const std::exception& error) {
        // Anything else (no memory, no random source) fails this call only; the engine stays usable.
        return refused(name + " ist fehlgeschlagen: " + error.what());
    }
}

Response answerRequest(std::string_view requestText, const RequestContext& fallback, std::optional<json>* held) {
    if (auto refusal = sizeRefusal(requestText)) return *refusal;
    Response refusal;
    auto request = parseRequest(requestText, refusal);
    if (!request) return refusal;
    RequestContext context = fallback;
    if (!readClock(*request, context, refusal)) return refusal;

    auto calls = request->find("calls");
    if (calls == request->end()) return answerCall(*request, context, held);
    if (!calls->is_array()) return refused("\"calls\" muss eine Liste sein");
    std::string text = "{\"ok\":true,\"result\":[";
    for (std::size_t i = 0; i < calls->size(); ++i) {
        if (i > 0) text += ',';
        text += answerCall((*calls)[i], context, held).text;
    }
    text += "]}";
    return {true, std::move(text)};
}

// A change's path, checked before anything is applied.
bool validPath(const json& path) {
    if (!path.is_array()) return false;
    for (const auto& step : path) {
        if (!step.is_string() && !step.is_number_unsigned()) return false;
    }
    return true;
}

// The container that holds the path's last step. Missing objects on the way are created for a value to be
// set (`create`); for a removal they mean there is nothing to remove (`missing`).
enum class Walk { found, missing, misfit };

Walk walkToParent(json& root, const json& path, bool create, json*& parent) {
    json* node = &root;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const json& step = path[i];
        if (step.is_string() && node->is_object()) {
            const auto& key = step.get_ref<const std::string&>();
            auto found = node->find(key);
            if (found == node->end() || found->is_null()) {
                if (!create) return Walk::missing;
                (*node)[key] = json::object();
                node = &(*node)[key];
            } else {
                node = &*found;
            }
        } else if (step.is_number_unsigned() && node->is_array() && step.get<std::size_t>() < node->size()) {
            node = &(*node)[step.get<std::size_t>()];
        } else {
            return Walk::misfit;
        }
    }
    parent = node;
    return Walk::found;
}

bool applyChange(json& root, const json& change) {
    const json& path = change["path"];
    const bool remove = flag(change, "remove");
    if (path.empty()) {
        if (remove || !change["value"].is_object()) return false;
        root = change["value"];
        return true;
    }
    json* parent = nullptr;
    switch (walkToParent(root, path, !remove, parent)) {
        case Walk::misfit: return false;
        case Walk::missing: return true;
        case Walk::found: break;
    }
    const json& last = path.back();
    if (last.is_string() && parent->is_object()) {
        const auto& key = last.get_ref<const std::string&>();
        if (remove) {
            parent->erase(key);
        } else {
            (*parent)[key] = change["value"];
        }
        return true;
    }
    if (last.is_number_unsigned() && parent->is_array()) {
        const auto index = last.get<std::size_t>();
        if (remove) {
            if (index >= parent->size()) return false;
            parent->erase(index);
        } else if (index < parent->size()) {
            (*parent)[index] = change["value"];
        } else if (index == parent->size()) {
            parent->push_back(change["value"]);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace

void Changes::set(json path, json value) { list_.push_back({{"path", std::move(path)}, {"value", std::move(value)}}); }

void Changes::remove(json path) { list_.push_back({{"path", std::move(path)}, {"remove", true}}); }

const std::map<std::string, Operation>& operations() {
    static const std::map<std::string, Operation> table = buildTable();
    return table;
}

std::vector<std::string> operationNames() {
    std::vector<std::string> names;
    for (const auto& [name, handler] : operations()) names.push_back(name);
    return names;
}

Response handleRequest(std::string_view requestText, const RequestContext& fallback) {
    return answerRequest(requestText, fallback, nullptr);
}

Response HeldState::load(std::string_view text) {
    if (auto refusal = sizeRefusal(text)) return *refusal;
    auto record = parseJsonText(text);
    if (!record) return refused("Zustand ist kein gültiges JSON");
    if (!record->is_object()) return refused("Zustand muss ein JSON-Objekt sein");
    state_ = std::move(*record);
    return answered(nullptr);
}

Response HeldState::update(std::string_view changesText) {
    if (auto refusal = sizeRefusal(changesText)) return *refusal;
    if (!state_) return refused("Kein Zustand geladen");
    auto changes = parseJsonText(changesText);
    if (!changes || !changes->is_array()) return refused("Änderungen müssen eine JSON-Liste sein");
    for (const auto& change : *changes) {
        if (!change.is_object() || !validPath(change.value("path", json()))) {
            return refused("Änderung ohne gültigen Pfad");
        }
        if (!change.contains("value") && !flag(change, "remove")) return refused("Änderung ohne Wert");
    }
    for (const auto& change : *changes) {
        if (!applyChange(*state_, change)) {
            // The page's record and this one no longer agree: nothing is answered from it until it is loaded again.
            state_.reset();
            return refused("Änderung passt nicht zum gehaltenen Zustand: " + jsonText(change["path"]));
        }
    }
    return answered(nullptr);
}

Response HeldState::handle(std::string_view requestText, const RequestContext& fallback) {
    return answerRequest(requestText, fallback, &state_);
}

std::string HeldState::text() const { return state_ ? jsonText(*state_) : "null"; }

}  // namespace arvelo::bindings
