/*
 * Walks the big-endian tables of a TrueType font and reports the first reason it cannot be used,
 * plus two separate verdicts on its kerning tables. Views of the file do the byte reads, and a
 * checker object moves through the parts in a fixed order: table directory, metrics, outlines,
 * character map, then kerning. The order matters because the metrics set the glyph count, em
 * height and location format that the outline checks use. Failures in the required parts stop the
 * walk, while bad contents in "kern" or "GPOS" just clear a flag. The view's read methods do no
 * checking of their own, so a range has to be tested before it is read.
 */
#include "engine/render/truetype_check.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// A bounds-checked view of part of the file.
class Bytes {
public:
    Bytes() = default;
    Bytes(std::span<const std::uint8_t> data, std::uint64_t begin, std::uint64_t length)
        : data(data), begin(begin), length(length) {}

    std::uint64_t Length() const { return length; }
    // Testing `at` first keeps `length - at` from wrapping, and no sum is formed that could
    // overflow. With a length of 10, (8, 2) passes, while (8, 3) and (11, 0) fail.
    bool Has(std::uint64_t at, std::uint64_t n) const { return at <= length && n <= length - at; }
    std::uint8_t U8(std::uint64_t at) const { return data[begin + at]; }
    // High byte first, whatever the byte order of the machine: 0x01 0x02 reads as 258.
    std::uint16_t U16(std::uint64_t at) const {
        return static_cast<std::uint16_t>(data[begin + at] << 8 | data[begin + at + 1]);
    }
    std::int16_t S16(std::uint64_t at) const { return static_cast<std::int16_t>(U16(at)); }
    // The high half is widened before the shift, so its top bit does not land in the sign bit of
    // an int.
    std::uint32_t U32(std::uint64_t at) const {
        return static_cast<std::uint32_t>(U16(at)) << 16 | U16(at + 2);
    }
    // The part from `at` to the end of this one, or `n` bytes of it; the caller checked Has.
    Bytes From(std::uint64_t at) const { return {data, begin + at, length - at}; }
    // Positions are relative to this view, so slices can be nested; the bytes are shared with the
    // caller's span, not copied.
    Bytes Slice(std::uint64_t at, std::uint64_t n) const { return {data, begin + at, n}; }

private:
    std::span<const std::uint8_t> data;
    // Counted from the start of the whole file, even in a slice of a slice.
    std::uint64_t begin = 0;
    std::uint64_t length = 0;
};

class Checker {
public:
    explicit Checker(std::span<const std::uint8_t> file) : file(file, 0, file.size()) {}

    // Meant for one call per checker, since the fault and the flags stay in its fields. If the
    // font fails before its kerning is reached, both flags keep their initial true.
    TrueTypeCheck Run() {
        TrueTypeCheck result;
        if (!Font() && fault.empty()) fault = "not a TrueType font";
        result.fault = fault;
        result.kernUsable = kernUsable;
        result.positioningUsable = positioningUsable;
        return result;
    }

private:
    // Keeps the first fault, so a more general message from an outer step cannot replace it. The
    // constant false lets callers fail and return in one statement.
    bool Fail(std::string why) {
        if (fault.empty()) fault = std::move(why);
        return false;
    }

    static bool IsFontTag(std::uint32_t tag) {
        return tag == 0x00010000u || tag == 0x31000000u /* "1" */ || tag == 0x74727565u /* "true" */ ||
               tag == 0x74797031u /* "typ1" */;
    }

    bool Font() {
        if (!file.Has(0, 12)) return Fail("too short to be a font");
        std::uint64_t start = 0;
        const std::uint32_t tag = file.U32(0);
        if (tag == 0x74746366u /* "ttcf" */) {
            if (!file.Has(0, 16) || (file.U32(4) != 0x00010000u && file.U32(4) != 0x00020000u) ||
                file.U32(8) < 1)
                return Fail("damaged collection header");
            // The first font of a collection is the one checked. Its offset moves the directory,
            // but the table offsets inside that directory still count from the start of the file.
            start = file.U32(12);
        } else if (tag == 0x4F54544Fu /* "OTTO" */) {
            return Fail("no TrueType outlines (only those are drawn)");
        }
        if (!file.Has(start, 12) || !IsFontTag(file.U32(start))) return Fail("not a TrueType font");
        font = start;
        const std::uint16_t tables = file.U16(start + 4);
        // Twelve bytes of header, then 16 per table: a font with 10 tables needs 172 bytes from
        // its start. Find reads the entries without further checks, relying on this one.
        if (!file.Has(start + 12, 16ull * tables)) return Fail("table directory runs past the end of the file");
        tableCount = tables;
        // The comma operator discards the two kerning steps and yields true, so unsound contents
        // there do not turn the font down. They run last because they matter only for a font that
        // is otherwise usable.
        return Metrics() && Outlines() && CharacterMap() && (Kerning(), Positioning(), true);
    }

    // The first table of that tag, as the rasterizer finds it; false when there is none.
    bool Find(const char* tag, Bytes& out) {
        // Packs the four letters the way U32 reads them from the file, so "glyf" becomes
        // 0x676C7966.
        const std::uint32_t wanted = static_cast<std::uint32_t>(tag[0]) << 24 | static_cast<std::uint32_t>(tag[1]) << 16 |
                                     static_cast<std::uint32_t>(tag[2]) << 8 | static_cast<std::uint32_t>(tag[3]);
        for (std::uint32_t i = 0; i < tableCount; ++i) {
            const std::uint64_t entry = font + 12 + 16ull * i;
            if (file.U32(entry) != wanted) continue;
            // An entry is 16 bytes: tag, checksum, offset and length. The checksum at +4 is not
            // compared.
            const std::uint32_t offset = file.U32(entry + 8), length = file.U32(entry + 12);
            // The rasterizer takes a table at offset 0 for a missing one (and a font without
            // "maxp" for one of 65535 glyphs).
            if (offset == 0) return false;
            // Unlike a missing table, this one records a fault. Callers tell the two false results
            // apart by whether `fault` is still empty.
            if (!file.Has(offset, length)) {
                Fail(std::string("table '") + tag + "' runs past the end of the file");
                return false;
            }
            out = file.Slice(offset, length);
            return true;
        }
        return false;
    }

    // `minimum` is the number of leading bytes the caller goes on to read without another Has; 0
    // means the caller checks the size itself.
    bool Required(const char* tag, Bytes& out, std::uint64_t minimum) {
        if (!Find(tag, out)) return fault.empty() ? Fail(std::string("no '") + tag + "' table") : false;
        if (out.Length() < minimum) return Fail(std::string("table '") + tag + "' is too short");
        return true;
    }

    bool Metrics() {
        Bytes head, maxp, hhea;
        if (!Required("head", head, 54) || !Required("maxp", maxp, 6) || !Required("hhea", hhea, 36) ||
            !Required("hmtx", hmtx, 0))
            return false;
        // The fixed reads below stay within the minimum lengths asked for above: 54 bytes cover
        // the field at 50, and 36 cover the one at 34.
        locaFormat = head.S16(50);
        if (locaFormat != 0 && locaFormat != 1) return Fail("unknown glyph location format");
        glyphCount = maxp.U16(4);
        if (glyphCount == 0) return Fail("no glyphs");
        // The descender is normally negative, so 800 and -200 give 1000. The result must be
        // positive, as the bounding box limit in Glyph is a multiple of it.
        emHeight = static_cast<std::int64_t>(hhea.S16(4)) - hhea.S16(6);
        if (emHeight <= 0) return Fail("no height between its ascender and descender");
        const std::uint64_t longMetrics = hhea.U16(34);
        if (longMetrics == 0) return Fail("no horizontal metrics");
        // The first glyphs have 4 bytes each, an advance and a bearing; the rest have a 2-byte
        // bearing. With 100 glyphs and 10 long entries that is 40 + 180 = 220 bytes. The
        // comparison keeps the unsigned subtraction from wrapping when there are more long entries
        // than glyphs.
        const std::uint64_t shortMetrics = glyphCount > longMetrics ? glyphCount - longMetrics : 0;
        if (!hmtx.Has(0, 4 * longMetrics + 2 * shortMetrics)) return Fail("table 'hmtx' is shorter than its glyphs need");
        return true;
    }

    bool Outlines() {
        Bytes loca;
        if (!Find("glyf", glyf))
            return fault.empty() ? Fail("no TrueType outlines (only those are drawn)") : false;
        if (!Required("loca", loca, 0)) return false;
        const std::uint64_t entrySize = locaFormat == 0 ? 2 : 4;
        // There is one entry more than there are glyphs, because a glyph ends where the next one
        // starts. Three glyphs in the short format need 8 bytes.
        if (!loca.Has(0, entrySize * (glyphCount + 1ull))) return Fail("table 'loca' is shorter than its glyphs need");
        // The short format stores half the offset: an entry of 100 means byte 200.
        auto location = [&](std::uint64_t i) -> std::uint64_t {
            return locaFormat == 0 ? 2ull * loca.U16(2 * i) : loca.U32(4 * i);
        };
        // Sized before any glyph is read, since CompositeGlyph appends to its own entry. Simple
        // and empty glyphs keep an empty list.
        components.assign(glyphCount, {});
        for (std::uint32_t g = 0; g < glyphCount; ++g) {
            const std::uint64_t from = location(g), to = location(g + 1ull);
            if (from > to || to > glyf.Length())
                return Fail("glyph " + std::to_string(g) + " lies outside table 'glyf'");
            // Equal offsets mean a glyph with no outline, such as a space, which has no header to
            // check.
            if (from == to) continue;
            if (!Glyph(g, glyf.Slice(from, to - from))) return false;
        }
        // Composite glyphs are drawn by drawing their parts in turn.
        std::vector<std::uint8_t> state(glyphCount, 0);
        // A separate pass, because a composite glyph may name a part with a higher number, whose
        // own parts are not known until the loop above has finished.
        for (std::uint32_t g = 0; g < glyphCount; ++g)
            if (!Acyclic(g, state, 0)) return false;
        return true;
    }

    bool Glyph(std::uint32_t g, Bytes p) {
        const std::string name = "glyph " + std::to_string(g);
        if (!p.Has(0, 10)) return Fail(name + " is too short");
        const std::int16_t contours = p.S16(0);
        // Held in 64 bits so the differences and the limit cannot overflow. With an em height of
        // 1000, a box may be up to 16000 units on a side.
        const std::int64_t xMin = p.S16(2), yMin = p.S16(4), xMax = p.S16(6), yMax = p.S16(8);
        // Its box sizes its place in the atlas.
        if (xMin > xMax || yMin > yMax || xMax - xMin > 16 * emHeight || yMax - yMin > 16 * emHeight)
            return Fail(name + " has a damaged bounding box");
        // The sign of the count picks the layout: positive for a simple glyph, negative for a
        // composite. Zero contours leave nothing to read past the header.
        if (contours > 0) return SimpleGlyph(name, p, static_cast<std::uint32_t>(contours));
        if (contours < 0) return CompositeGlyph(g, name, p);
        return true;
    }

    bool SimpleGlyph(const std::string& name, Bytes p, std::uint32_t contours) {
        const std::uint64_t ends = 10;
        // The extra 2 bytes are the instruction length that follows the end points, which is read
        // below without another check.
        if (!p.Has(ends, 2ull * contours + 2)) return Fail(name + " is too short for its contours");
        std::uint32_t previous = 0;
        for (std::uint32_t c = 0; c < contours; ++c) {
            const std::uint32_t end = p.U16(ends + 2ull * c);
            if (c > 0 && end < previous) return Fail(name + " has contours out of order");
            previous = end;
        }
        // End points are indexes and do not decrease, so the last one is the highest: ends of 3
        // and 7 mean 8 points.
        const std::uint64_t points = previous + 1ull;
        std::uint64_t at = ends + 2ull * contours;
        at += 2ull + p.U16(at);  // instructions
        std::vector<std::uint8_t> flags(points);
        std::uint32_t repeat = 0;
        std::uint8_t flag = 0;
        for (std::uint64_t i = 0; i < points; ++i) {
            if (repeat == 0) {
                if (!p.Has(at, 1)) return Fail(name + " is too short for its points");
                flag = p.U8(at++);
                // Bit 8 says the next byte counts further points with the same flag: a count of 3
                // covers four points in all.
                if (flag & 8) {
                    if (!p.Has(at, 1)) return Fail(name + " is too short for its points");
                    repeat = p.U8(at++);
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // X and y each take one byte if their short bit (2 or 4) is set, none if the value repeats
        // (16 or 32), and otherwise two. A flag of 0 costs 4 bytes; a flag of 2 | 32 costs 1.
        std::uint64_t coordinates = 0;
        for (std::uint8_t f : flags) {
            coordinates += (f & 2) ? 1 : (f & 16) ? 0 : 2;
            coordinates += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        }
        if (!p.Has(at, coordinates)) return Fail(name + " is too short for its points");
        // The rasterizer starts a contour at each point following an end point; it sizes its
        // vertex list for one start per contour, and a start off the curve looks one point ahead.
        std::uint64_t nextStart = 0, starts = 0;
        std::uint32_t contour = 0;
        for (std::uint64_t i = 0; i < points; ++i) {
            // With ends of 3 and 7, contours start at points 0 and 4; nextStart then becomes 8,
            // which no point reaches.
            if (nextStart != i) continue;
            if (++starts > contours) return Fail(name + " has more contour starts than contours");
            if (!(flags[i] & 1)) {
                if (i + 1 >= points) return Fail(name + " ends on a contour of one control point");
                if (flags[i + 1] & 1) ++i;
            }
            if (!p.Has(ends + 2ull * contour, 2)) return Fail(name + " is too short for its contours");
            nextStart = 1ull + p.U16(ends + 2ull * contour);
            ++contour;
        }
        return true;
    }

    bool CompositeGlyph(std::uint32_t g, const std::string& name, Bytes p) {
        std::uint64_t at = 10;
        // Each pass reads one part: flags, glyph number, placement and an optional transform. Bit
        // 0x20 announces another part.
        for (bool more = true; more;) {
            if (!p.Has(at, 4)) return Fail(name + " is too short for its parts");
            const std::uint16_t flags = p.U16(at);
            const std::uint16_t part = p.U16(at + 2);
            at += 4;
            if (!(flags & 2)) return Fail(name + " places a part by matching points, which is not supported");
            // The two offsets are words if bit 1 is set, otherwise bytes. A transform follows as
            // one scale (2 bytes), two scales (4) or a 2x2 matrix (8). Flags of 0x23 thus give an
            // 8-byte record with another after it.
            at += (flags & 1) ? 4 : 2;
            if (flags & 8) at += 2;
            else if (flags & 0x40) at += 4;
            else if (flags & 0x80) at += 8;
            if (!p.Has(0, at)) return Fail(name + " is too short for its parts");
            // Must come before the part is stored, because Acyclic uses the number as an index
            // into `components` and `state`.
            if (part >= glyphCount) return Fail(name + " is made of a glyph the font does not have");
            components[g].push_back(part);
            more = (flags & 0x20) != 0;
        }
        return true;
    }

    // Depth-first walk where `state` is 0 for a glyph not yet visited, 1 for one on the current
    // path and 2 for one finished. If glyph 5 uses 7 and 7 uses 5, the walk meets 5 again in state
    // 1 and fails. Parts shared by several glyphs are walked once, and `depth` bounds the
    // recursion.
    bool Acyclic(std::uint32_t g, std::vector<std::uint8_t>& state, int depth) {
        if (state[g] == 2) return true;
        if (state[g] == 1 || depth > 16)
            return Fail("glyph " + std::to_string(g) + " is made of itself");
        state[g] = 1;
        for (std::uint16_t part : components[g])
            if (!Acyclic(part, state, depth + 1)) return false;
        state[g] = 2;
        return true;
    }

    bool CharacterMap() {
        Bytes cmap;
        if (!Required("cmap", cmap, 4)) return false;
        const std::uint16_t records = cmap.U16(2);
        if (!cmap.Has(4, 8ull * records)) return Fail("table 'cmap' is too short for its maps");
        // The rasterizer takes the last Unicode map it finds.
        std::int64_t chosen = -1;
        // There is no break, so a later match replaces an earlier one, as the rasterizer does it.
        for (std::uint32_t i = 0; i < records; ++i) {
            const std::uint16_t platform = cmap.U16(4 + 8ull * i), encoding = cmap.U16(6 + 8ull * i);
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
                chosen = cmap.U32(8 + 8ull * i);
        }
        // A signed 64-bit value holds any 32-bit offset without turning negative, which leaves -1
        // free to mean none.
        if (chosen < 0) return Fail("no Unicode character map");
        if (!cmap.Has(static_cast<std::uint64_t>(chosen), 2)) return Fail("character map lies outside table 'cmap'");
        // The view runs to the end of "cmap" instead of using the map's own length field, so the
        // reads below are bounded by the table.
        const Bytes map = cmap.From(static_cast<std::uint64_t>(chosen));
        const std::uint16_t format = map.U16(0);
        switch (format) {
            case 0:
                if (!map.Has(0, 6) || (map.U16(2) > 6 && !map.Has(0, map.U16(2))))
                    return Fail("character map is too short");
                return true;
            case 6:
                if (!map.Has(0, 10) || !map.Has(10, 2ull * map.U16(8))) return Fail("character map is too short");
                return true;
            case 12:
            case 13:
                // The 64-bit factor matters: a count of 0x20000000 times 12 would wrap in 32 bits
                // and pass as a small size.
                if (!map.Has(0, 16) || !map.Has(16, 12ull * map.U32(12))) return Fail("character map is too short");
                return true;
            case 4: return SegmentMap(map);
            default: return Fail("character map format " + std::to_string(format) + " is not supported");
        }
    }

    bool SegmentMap(const Bytes& map) {
        if (!map.Has(0, 14)) return Fail("character map is too short");
        // The field holds twice the segment count. Each segment has 2 bytes in each of four
        // arrays, and 2 bytes of padding sit between the first two arrays.
        const std::uint32_t segments = map.U16(6) >> 1;
        if (segments == 0 || !map.Has(14, 8ull * segments + 2)) return Fail("character map is too short");
        // The binary search steps by these; they must be the ones its segment count gives.
        std::uint32_t range = 1, selector = 0;
        while (range * 2 <= segments) range *= 2, ++selector;
        // Five segments give a range of 4, a selector of 2 and a remainder of 1, stored as 8, 2
        // and 2.
        if ((map.U16(8) >> 1) != range || map.U16(10) != selector || (map.U16(12) >> 1) != segments - range)
            return Fail("character map search fields do not match its segment count");
        // For five segments the end codes start at 14, the start codes at 26 and the range offsets
        // at 46. The deltas between the last two are skipped, as they change the resulting glyph
        // number but not where it is read.
        const std::uint64_t endCodes = 14, startCodes = endCodes + 2ull * segments + 2;
        const std::uint64_t rangeOffsets = startCodes + 4ull * segments;
        for (std::uint32_t s = 0; s < segments; ++s) {
            const std::uint16_t end = map.U16(endCodes + 2ull * s), start = map.U16(startCodes + 2ull * s);
            if (s > 0 && end < map.U16(endCodes + 2ull * (s - 1))) return Fail("character map segments are out of order");
            const std::uint16_t offset = map.U16(rangeOffsets + 2ull * s);
            // A zero offset means the glyph comes from the delta alone, and a start above its end
            // matches no character, so neither leads to a read.
            if (offset == 0 || start > end) continue;
            // The offset counts from its own place in the array. A segment from 0x41 to 0x5A has
            // 26 entries and needs 52 bytes there.
            if (!map.Has(rangeOffsets + 2ull * s + offset, 2ull * (end - start) + 2ull))
                return Fail("character map points past its end");
        }
        // Guarantees that the search finds, for any 16-bit character, a segment whose end is not
        // below it.
        if (map.U16(endCodes + 2ull * (segments - 1)) != 0xFFFF) return Fail("character map does not end at U+FFFF");
        return true;
    }

    void Kerning() {
        Bytes kern;
        if (!Find("kern", kern)) return;
        // True also covers a table with no subtable, or one whose first subtable is of another
        // kind, since no pairs are read from it. Otherwise the pairs start at byte 18 with 6 bytes
        // each, so 100 pairs need 618 bytes.
        kernUsable = [&] {
            if (!kern.Has(0, 4)) return false;
            if (kern.U16(2) < 1) return true;
            if (!kern.Has(0, 12)) return false;
            if (kern.U16(8) != 1) return true;
            return kern.Has(18, 6ull * kern.U16(10));
        }();
    }

    void Positioning() {
        Bytes gpos;
        if (!Find("GPOS", gpos)) return;
        positioningUsable = PairAdjustments(gpos);
    }

    // Walks every read the pair-kerning lookups of the table can make, whatever two glyphs.
    static bool PairAdjustments(const Bytes& gpos) {
        if (!gpos.Has(0, 10)) return false;
        if (gpos.U16(0) != 1 || gpos.U16(2) != 0) return true;  // a version that is never read
        const std::uint64_t list = gpos.U16(8);
        if (!gpos.Has(list, 2)) return false;
        const std::uint16_t lookups = gpos.U16(list);
        if (!gpos.Has(list + 2, 2ull * lookups)) return false;
        for (std::uint32_t i = 0; i < lookups; ++i) {
            // Offsets count from the structure that holds them: lookups from the list, subtables
            // from their lookup, and coverage and pair sets from their subtable.
            const std::uint64_t lookup = list + gpos.U16(list + 2 + 2ull * i);
            if (!gpos.Has(lookup, 6)) return false;
            // Type 2 is pair adjustment; lookups of other types are passed over.
            if (gpos.U16(lookup) != 2) continue;
            const std::uint16_t subtables = gpos.U16(lookup + 4);
            if (!gpos.Has(lookup + 6, 2ull * subtables)) return false;
            for (std::uint32_t s = 0; s < subtables; ++s)
                if (!PairSubtable(gpos, lookup + gpos.U16(lookup + 6 + 2ull * s))) return false;
        }
        return true;
    }

    // True means the reads stay inside the table, which includes subtables that are left unread
    // because of their format.
    static bool PairSubtable(const Bytes& gpos, std::uint64_t table) {
        if (!gpos.Has(table, 4)) return false;
        const std::uint64_t coverage = table + gpos.U16(table + 2);
        if (!gpos.Has(coverage, 4)) return false;
        std::int64_t highestIndex = -1;  // the highest coverage index a glyph can get
        const std::uint16_t count = gpos.U16(coverage + 2);
        if (gpos.U16(coverage) == 1) {
            if (!gpos.Has(coverage + 4, 2ull * count)) return false;
            // In this format the coverage index is the position in the glyph list, so an empty
            // list gives -1.
            highestIndex = static_cast<std::int64_t>(count) - 1;
        } else if (gpos.U16(coverage) == 2) {
            if (!gpos.Has(coverage + 4, 6ull * count)) return false;
            for (std::uint32_t r = 0; r < count; ++r) {
                const std::uint64_t record = coverage + 4 + 6ull * r;
                const std::uint16_t start = gpos.U16(record), end = gpos.U16(record + 2);
                // A range starting at glyph 10, ending at 14 and starting at index 3 reaches index
                // 7. A reversed range covers no glyph.
                if (start <= end)
                    highestIndex = std::max<std::int64_t>(highestIndex, gpos.U16(record + 4) + (end - start));
            }
        }
        if (highestIndex < 0) return true;  // no glyph is covered: nothing more is read
        const std::uint16_t format = gpos.U16(table);
        if (format != 1 && format != 2) return true;
        if (!gpos.Has(table, 8)) return false;
        // Only a single 2-byte advance for the first glyph and nothing for the second is read
        // further; the record sizes below depend on that.
        if (gpos.U16(table + 4) != 4 || gpos.U16(table + 6) != 0) return true;
        if (format == 1) {
            if (!gpos.Has(table, 10)) return false;
            const std::uint16_t pairSets = gpos.U16(table + 8);
            // Each covered glyph's pair set offset is read before it is compared with the count.
            if (!gpos.Has(table + 10, 2ull * (static_cast<std::uint64_t>(highestIndex) + 1))) return false;
            for (std::int64_t c = 0; c <= highestIndex; ++c) {
                const std::uint64_t set = table + gpos.U16(table + 10 + 2ull * static_cast<std::uint64_t>(c));
                if (!gpos.Has(set, 2)) return false;
                // A pair record is 4 bytes, the second glyph and one value. Sets at or beyond the
                // declared count need just their own count to be readable.
                if (c < pairSets && !gpos.Has(set + 2, 4ull * gpos.U16(set))) return false;
            }
            return true;
        }
        if (!gpos.Has(table, 16)) return false;
        // These are the class tables of the first and second glyph. Format 1 lists a class per
        // glyph, 2 bytes each after a 6-byte header; format 2 lists 6-byte ranges after a 4-byte
        // one.
        for (std::uint64_t at : {table + gpos.U16(table + 8), table + gpos.U16(table + 10)}) {
            if (!gpos.Has(at, 4)) return false;
            const std::uint16_t classFormat = gpos.U16(at);
            if (classFormat == 1 && (!gpos.Has(at, 6) || !gpos.Has(at + 6, 2ull * gpos.U16(at + 4)))) return false;
            if (classFormat == 2 && !gpos.Has(at + 4, 6ull * gpos.U16(at + 2))) return false;
        }
        // One 2-byte value for each pair of classes: 10 by 20 classes need 400 bytes after the
        // 16-byte header.
        return gpos.Has(table + 16, 2ull * gpos.U16(table + 12) * gpos.U16(table + 14));
    }

    Bytes file;
    std::string fault;
    // File offset of the chosen font's directory, nonzero for a font inside a collection.
    std::uint64_t font = 0;
    std::uint32_t tableCount = 0;
    std::int16_t locaFormat = 0;
    std::uint32_t glyphCount = 0;
    std::int64_t emHeight = 0;
    Bytes hmtx, glyf;
    // For each glyph, the glyph numbers it is composed of; filled by CompositeGlyph and read by
    // Acyclic.
    std::vector<std::vector<std::uint16_t>> components;
    bool kernUsable = true;
    bool positioningUsable = true;
};

}  // namespace

// The bytes need to stay alive only during the call, since the result holds its own string and two
// flags.
TrueTypeCheck CheckTrueType(std::span<const std::uint8_t> file) {
    return Checker(file).Run();
}

}  // namespace engine
