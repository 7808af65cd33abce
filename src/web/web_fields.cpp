/*
 * Builds one JSON text by hand from the fields of the form on the screen. fields_json finds the
 * form's registry entry by its id, then matches each field to its quantity by index and takes the
 * texts and unit from there. A field whose form or quantity is not found still gives a complete
 * object, with empty texts, the role "condition" and no other units.
 */
#include "web/web_fields.h"

#include "catalogue/screen_registry.h"
#include "catalogue/units.h"
#include "cli/values.h"
#include "console/shortest.h"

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
        // Unsigned, since where char is signed the bytes of UTF-8 text would be negative and fail
        // the test below: 0xE3 is 227 here, but -29 as a signed char. Bytes under 0x20 are
        // dropped, not escaped.
        const auto c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\') out += '\\';
        if (c >= 0x20) out += static_cast<char>(c);
    }
    out += '"';
}

// The result points into the entry's own lists, not at a copy: fields_json tells a result from a
// condition by where it points.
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
    // Indexed by the number behind the Computed value, so the order and count here must match that
    // enum.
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
        const bool result =
            q != nullptr && q >= entry->results.data() && q < entry->results.data() + entry->results.size();
        out += "{\"row\":" + std::to_string(f.row) + ",\"col\":" + std::to_string(f.col) +
               ",\"width\":" + std::to_string(f.width) + ",\"role\":\"" + (result ? "result" : "condition") +
               "\",\"symbol\":";
        append_string(out, q != nullptr ? q->symbol : "");
        out += ",\"meaning\":";
        append_string(out, q != nullptr ? q->meaning : "");
        out += ",\"dimension\":";
        append_string(out, q != nullptr ? dimension_name(q->dimension) : "");
        // The value in the unit its screen shows it in (Tokyo's D in cm),
        // and in every other unit of its kind.
        const cli::Unit* from = q != nullptr ? &cli::screen_unit(q->dimension, q->unit) : nullptr;
        out += ",\"unit\":";
        append_string(out, from != nullptr ? from->symbol : "");
        // Quoted, so that the page's JSON parser keeps the digits as text.
        out += ",\"value\":\"";
        append_shortest(out, f.value.value());
        out += "\",\"in\":[";
        if (from != nullptr) {
            bool first = true;
            for (const cli::Unit* u : cli::units_of(q->dimension)) {
                // Units are compared by address, so screen_unit and units_of must hand out the
                // same objects. As some are skipped, the comma depends on what was written.
                if (u == from || *u->symbol == '\0') continue;
                if (!first) out += ',';
                first = false;
                out += "[";
                append_string(out, u->symbol);
                out += ",\"";
                registry::append_in_unit(out, f.value.value(), *from, *u);
                out += "\"]";
            }
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace veldor::web
