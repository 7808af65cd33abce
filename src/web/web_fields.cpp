#include "web/web_fields.h"

#include "cli/records.h"
#include "cli/shortest.h"
#include "cli/values.h"
#include "shell/screen_registry.h"

namespace veldor::web {

namespace {

using registry::Dimension;

const char* dimension_name(Dimension d) {
    switch (d) {
        case Dimension::Length: return "length";
        case Dimension::Flow: return "flow";
        case Dimension::Velocity: return "velocity";
        case Dimension::Gradient: return "gradient";
        case Dimension::Coefficient: return "coefficient";
        case Dimension::Count: return "count";
    }
    return "";
}

// The registry's texts hold no quote, backslash or control character; a
// string is quoted as it is, those escaped all the same.
void append_string(std::string& out, const char* s) {
    out += '"';
    for (; *s != '\0'; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\') out += '\\';
        if (c >= 0x20) out += static_cast<char>(c);
    }
    out += '"';
}

// The units a value of each kind is also shown in, the command line's.
std::span<const char* const> other_units(Dimension d) {
    static constexpr const char* kLength[] = {"mm", "cm", "km"};
    static constexpr const char* kFlow[] = {"L/s", "L/min", "m3/min", "m3/h", "m3/d"};
    static constexpr const char* kGradient[] = {"%", "‰"};
    switch (d) {
        case Dimension::Length: return kLength;
        case Dimension::Flow: return kFlow;
        case Dimension::Gradient: return kGradient;
        default: return {};
    }
}

const registry::QuantityInfo* quantity_of(const registry::ScreenEntry* e, int index) {
    if (e == nullptr) return nullptr;
    for (const auto* list : {&e->conditions, &e->results})
        for (const registry::QuantityInfo& q : *list)
            if (q.index == index) return &q;
    return nullptr;
}

}  // namespace

std::string fields_json(std::uint16_t screen_id, std::span<const FieldSpot> fields, Computed computed) {
    const registry::ScreenEntry* entry = nullptr;
    for (const registry::ScreenEntry& e : registry::screens())
        if (e.screen().id == screen_id) entry = &e;
    static constexpr const char* kComputed[] = {"", "ok", "guard", "error"};
    std::string out = "{\"name\":";
    append_string(out, entry != nullptr ? entry->name : "");
    out += ",\"computed\":";
    append_string(out, kComputed[static_cast<std::size_t>(computed)]);
    out += ",\"fields\":[";
    bool first_field = true;
    for (const FieldSpot& f : fields) {
        if (!first_field) out += ',';
        first_field = false;
        const registry::QuantityInfo* q = quantity_of(entry, f.quantity);
        const bool result = q != nullptr && q >= entry->results.data() && q < entry->results.data() + entry->results.size();
        out += "{\"row\":" + std::to_string(f.row) + ",\"col\":" + std::to_string(f.col) +
               ",\"width\":" + std::to_string(f.width) + ",\"role\":\"" + (result ? "result" : "condition") + "\",\"symbol\":";
        append_string(out, q != nullptr ? q->symbol : "");
        out += ",\"meaning\":";
        append_string(out, q != nullptr ? q->meaning : "");
        out += ",\"dimension\":";
        append_string(out, q != nullptr ? dimension_name(q->dimension) : "");
        out += ",\"unit\":";
        append_string(out, q != nullptr ? cli::base_unit(q->dimension) : "");
        out += ",\"value\":\"";
        cli::append_shortest(out, f.value.value());
        out += "\",\"in\":[";
        if (q != nullptr) {
            bool first = true;
            for (const char* symbol : other_units(q->dimension)) {
                const cli::Unit* u = cli::find_unit(q->dimension, symbol);
                if (u == nullptr) continue;
                if (!first) out += ',';
                first = false;
                out += "[";
                append_string(out, symbol);
                out += ",\"";
                cli::append_in_unit(out, f.value.value(), u);
                out += "\"]";
            }
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace veldor::web
