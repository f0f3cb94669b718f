#include "store/store.hpp"

#include <array>

namespace tarnelo::store {

namespace {

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// "postgresql://user:secret@host/db" -> "postgresql://user@host/db", and "password=…" dropped
// from the query.
std::string urlWithoutPassword(std::string_view url) {
    std::string out(url);
    const std::size_t scheme = out.find("://");
    const std::size_t end = out.find_first_of("/?", scheme + 3);
    const std::size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
        const std::size_t colon = out.find(':', scheme + 3);
        if (colon != std::string::npos && colon < at) {
            out.erase(colon, at - colon);
        }
    }
    const std::size_t query = out.find('?');
    if (query != std::string::npos) {
        std::string kept;
        std::size_t from = query + 1;
        while (from <= out.size()) {
            std::size_t amp = out.find('&', from);
            amp = amp == std::string::npos ? out.size() : amp;
            const std::string_view item(out.data() + from, amp - from);
            if (!item.empty() && !startsWith(item, "password=")) {
                kept += (kept.empty() ? "" : "&") + std::string(item);
            }
            from = amp + 1;
        }
        out = out.substr(0, query) + (kept.empty() ? "" : "?" + kept);
    }
    return out;
}

// "host=h password=x dbname=d" -> "host=h dbname=d" (a quoted value is skipped whole).
std::string keywordsWithoutPassword(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        const std::size_t start = i;
        bool quoted = false;
        while (i < text.size() && (quoted || text[i] != ' ')) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                ++i;
            } else if (text[i] == '\'') {
                quoted = !quoted;
            }
            ++i;
        }
        const std::string_view item = text.substr(start, i - start);
        if (!item.empty() && !startsWith(item, "password=") && !startsWith(item, "password =")) {
            out += (out.empty() ? "" : " ") + std::string(item);
        }
    }
    return out;
}

} // namespace

Location locationOf(std::string_view text) {
    Location where;
    where.text = std::string(text);
    where.shown = where.text;
    if (startsWith(text, "postgresql://") || startsWith(text, "postgres://")) {
        where.engine = Location::Engine::PostgreSQL;
        where.shown = urlWithoutPassword(text);
        return where;
    }
    constexpr std::array<std::string_view, 3> kKeywords{"service=", "host=", "dbname="};
    for (std::string_view keyword : kKeywords) {
        if (startsWith(text, keyword)) {
            where.engine = Location::Engine::PostgreSQL;
            where.shown = keywordsWithoutPassword(text);
        }
    }
    return where;
}

int ImportReport::count(Item::Outcome outcome) const {
    int n = 0;
    for (const Item& item : items) {
        n += item.outcome == outcome ? 1 : 0;
    }
    return n;
}

} // namespace tarnelo::store
