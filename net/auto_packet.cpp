/*
 * Implements the field-list packets: six packet definitions, each an ordered list of field
 * descriptors shared by every packet of that type, and AutoPacket, which serializes, parses,
 * measures, prints, compares and copies a packet by walking its definition's fields in wire order.
 * Each descriptor reaches its value through a member accessor and hands it to a static coding that
 * moves a cursor and shrinks a shared space count. RegisterAutoPackets must fill the definitions
 * before any such packet is built or read, and FreeAutoPackets deletes the descriptors once none
 * is in use. NetChunk carries a FileBody's file bytes, owning them only after CopyData or
 * TakeFrom; copies only borrow.
 */
#include "net/auto_packet.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "model/debug_log.h"
#include "model/string_helpers.h"

// ---- NetChunk

NetChunk::NetChunk(const NetChunk& other)
    : data(other.data), owned(false), dstOffset(other.dstOffset), length(other.length) {}

// Assignment borrows the other's bytes instead of copying them, and SetBorrowed first frees any
// bytes this chunk owned, so the result is only valid while the other chunk's buffer lives.
NetChunk& NetChunk::operator=(const NetChunk& other) {
    if (this == &other) return *this;
    SetBorrowed(other.data, other.length);
    dstOffset = other.dstOffset;
    return *this;
}

NetChunk::~NetChunk() {
    if (owned) delete[] data;
}

void NetChunk::SetBorrowed(const std::uint8_t* bytes, std::uint32_t len) {
    // Freeing before re-pointing keeps an owned buffer from leaking; dstOffset is left alone, so a
    // chunk can be re-pointed without losing its place in the file.
    if (owned) delete[] data;
    // A borrowed view never writes through this pointer.
    data = const_cast<std::uint8_t*>(bytes);
    length = len;
    owned = false;
}

namespace {
std::uint8_t* allocate_chunk(std::uint32_t length) {
    return new (std::nothrow) std::uint8_t[length];
}
}  // namespace

// CopyData calls through this pointer, and treats a null pointer the same as a failed allocation.
std::uint8_t* (*NetChunk::allocate)(std::uint32_t) = &allocate_chunk;

void NetChunk::TakeFrom(NetChunk& other) {
    if (&other == this) return;
    // Clear frees this chunk's own owned bytes before it takes over the other's; the other keeps
    // its dstOffset but no longer owns or points to anything.
    Clear();
    data = other.data;
    length = other.length;
    owned = other.owned;
    dstOffset = other.dstOffset;
    other.owned = false;
    other.data = nullptr;
    other.length = 0;
}

void NetChunk::CopyData(std::uint32_t len, const std::uint8_t* bytes) {
    Clear();
    if (!bytes || len == 0) return;
    // A failed copy leaves the chunk cleared (null, length 0, not owned), so callers see an empty
    // chunk, not a partial one.
    std::uint8_t* copy = allocate ? allocate(len) : nullptr;
    if (!copy) {
        debug_log("NetChunk::CopyData", DBG_NET, "FAILED to allocate %ld bytes for a NetChunk!\n",
                  static_cast<long>(len));
        return;
    }
    std::memcpy(copy, bytes, len);
    data = copy;
    length = len;
    owned = true;
}

void NetChunk::TrimStart(std::uint32_t n) {
    if (owned) {
        debug_log("NetChunk::TrimStart", DBG_NET, "Cannot trim a chunk that owns its data!\n");
        return;
    }
    // Example: length 10 and n 25 give cut 10, so data moves by 10, dstOffset grows by 10 and
    // length becomes 0; offset and data stay in step, so the remaining bytes keep their file
    // position.
    const std::uint32_t cut = n < length ? n : length;
    if (data) data += cut;
    dstOffset += cut;
    length -= cut;
}

void NetChunk::ToString(std::string& out, const char* sep) const {
    string_appendf(out, "dstOffset=%ld%slen=%ld%sown=%s", static_cast<long>(dstOffset), sep,
                   static_cast<long>(length), sep, owned ? "true" : "false");
}

// ---- PacVar base: placeholders

PacVar::PacVar(int kind_, const char* name_, PacVarAccess member_)
    : kind(kind_), name(name_), member(member_) {}

// These base bodies run only for a descriptor class that does not override them: they log, write
// and read nothing, and report every pair of packets as unequal.
int PacVar::Serialize(AutoPacket&, std::uint8_t*&, int&) {
    debug_log("PacVar::Serialize", DBG_ODD, "UNIMPLEMENTED!\n");
    return 0;
}
int PacVar::Unserialize(AutoPacket&, const std::uint8_t*&, int&) {
    debug_log("PacVar::Unserialize", DBG_ODD, "UNIMPLEMENTED!\n");
    return 0;
}
int PacVar::SerializedLength(const AutoPacket&) {
    debug_log("PacVar::SerializedLength", DBG_ODD, "UNIMPLEMENTED!\n");
    return 0;
}
void PacVar::ToString(std::string& out, const AutoPacket&) {
    debug_log("PacVar::ToString", DBG_ODD, "UNIMPLEMENTED!\n");
    out += "<unimplemented: ToString()>";
}
bool PacVar::IsEqual(const AutoPacket&, const AutoPacket&) {
    debug_log("PacVar::IsEqual", DBG_ODD, "UNIMPLEMENTED!\n");
    return false;
}
void PacVar::copy(const AutoPacket&, AutoPacket&) {
    debug_log("PacVar::copy", DBG_ODD, "UNIMPLEMENTED!\n");
}

// ---- Numbers

template <class T, int KIND>
int PacNumCoding<T, KIND>::Write(const T& v, std::uint8_t*& cursor, int& space) {
    WriteLE(cursor, static_cast<std::uint32_t>(v), 4);
    space -= 4;
    return 4;
}

template <class T, int KIND>
int PacNumCoding<T, KIND>::Read(T& v, const std::uint8_t*& cursor, int& space) {
    // Short input example: space 3 consumes the last 3 bytes, sets space to 0 and the value to 0,
    // and returns 3, so every later field sees empty input instead of reading past the end.
    if (space < 4) {
        const int rest = space > 0 ? space : 0;
        cursor += rest;
        space = 0;
        v = 0;
        return rest;
    }
    // Going through uint32 first keeps the bit pattern, so a signed field reads back the negative
    // value it was written with.
    v = static_cast<T>(static_cast<std::uint32_t>(ReadLE(4, cursor)));
    space -= 4;
    return 4;
}

template <class T, int KIND>
void PacNumCoding<T, KIND>::Text(std::string& out, const T& v) {
    if (std::is_signed<T>::value)
        string_appendf(out, "%d", static_cast<int>(v));
    else
        string_appendf(out, "%u", static_cast<unsigned>(v));
}

template struct PacNumCoding<std::int32_t, 3>;
template struct PacNumCoding<std::uint32_t, 9>;
template struct PacNumCoding<std::uint32_t, 10>;
template struct PacNumCoding<std::uint32_t, 11>;

// ---- String

int PacStrCoding::Write(const std::string& v, std::uint8_t*& cursor, int& space) {
    return WriteCString(v, space, cursor);
}

int PacStrCoding::Read(std::string& v, const std::uint8_t*& cursor, int& space) {
    const int before = space;
    ReadCString(cursor, space, v);
    // The result is how far space dropped, which is the string's bytes plus its terminator when
    // ReadCString counts them from space.
    return before - space;
}

// ---- Chunk

int PacChunkCoding::Write(const NetChunk& c, std::uint8_t*& cursor, int& space) {
    // The result is the cursor's advance: the 8 header bytes plus the data bytes when they were
    // copied.
    std::uint8_t* const start = cursor;
    WriteU32(c.dstOffset, cursor, space);
    WriteU32(c.length, cursor, space);
    if (static_cast<long>(c.length) > space) {
        debug_log("NetChunk::PasteData", DBG_NET,
                  "Destination not big enough! dstLen = %ld, source length = %ld\n",
                  static_cast<long>(space), static_cast<long>(c.length));
    } else if (c.length > 0) {
        std::memcpy(cursor, c.data, c.length);
        cursor += c.length;
        space -= static_cast<int>(c.length);
    }
    return static_cast<int>(cursor - start);
}

int PacChunkCoding::Read(NetChunk& c, const std::uint8_t*& cursor, int& space) {
    const int before = space;
    const std::uint32_t offset = ReadU32(cursor, space);
    const std::uint32_t len = ReadU32(cursor, space);
    // A -1 here makes AutoPacket::Unserialize reject the whole packet; when CopyData fails, the
    // chunk stays empty but the bytes are still skipped, so the fields after it stay aligned.
    if (static_cast<long>(len) > space) return -1;
    c.CopyData(len, cursor);
    c.dstOffset = offset;
    cursor += len;
    space -= static_cast<int>(len);
    return before - space;
}

// Below the cap the wire size is 8 header bytes plus the data, e.g. 100 bytes give 108; the capped
// value exceeds any body, so Serialize returns -1.
int PacChunkCoding::Length(const NetChunk& c) {
    // Saturate so that an absurd length can only ever read as too long.
    return c.length > 0x10000000u ? 0x10000000 : 8 + static_cast<int>(c.length);
}

bool PacChunkCoding::Equal(const NetChunk& x, const NetChunk& y) {
    if (x.dstOffset != y.dstOffset || x.length != y.length) return false;
    // Zero length or the very same buffer counts as equal without comparing bytes; a null buffer
    // against a non-null one with a nonzero length is unequal.
    if (x.length == 0 || x.data == y.data) return true;
    if (!x.data || !y.data) return false;
    return std::memcmp(x.data, y.data, x.length) == 0;
}

// ---- Time

int PacTimeCoding::Write(const NetTime& v, std::uint8_t*& cursor, int&) {
    // Space is neither checked nor reduced here; the result is always 6 because Serialize has
    // already checked that the whole body fits.
    cursor += WriteTime48(v, cursor);
    return 6;
}

int PacTimeCoding::Read(NetTime& v, const std::uint8_t*& cursor, int& space) {
    // As with numbers, a short read consumes whatever is left and zeroes space, leaving the time
    // unset.
    if (space < 6) {
        const int rest = space > 0 ? space : 0;
        v = NetTime(boost::posix_time::not_a_date_time);
        cursor += rest;
        space = 0;
        return rest;
    }
    cursor += ReadTime48(cursor, v);
    space -= 6;
    return 6;
}

void PacTimeCoding::Text(std::string& out, const NetTime& v) {
    // Any exception from formatting becomes the text "-~", so printing a packet never throws.
    try {
        out += time_to_text(v, TIME_TEXT_SIMPLE, 0, 0);
    } catch (...) {
        out += "-~";
    }
}

// ---- Double

int PacDoubleCoding::Write(const double& v, std::uint8_t*& cursor, int& space) {
    // When space is short, nothing is written and the cursor stays where it was.
    if (space < PORTABLE_DOUBLE_SIZE) return 0;
    cursor += WriteDouble(cursor, v);
    return PORTABLE_DOUBLE_SIZE;
}

int PacDoubleCoding::Read(double& v, const std::uint8_t*& cursor, int& space) {
    int consumed = 0;
    // ReadDouble reports how many bytes it consumed, and cursor and space move by exactly that; a
    // negative space is passed on as 0.
    v = ReadDouble(cursor, space > 0 ? space : 0, consumed);
    cursor += consumed;
    space -= consumed;
    return consumed;
}

void PacDoubleCoding::Text(std::string& out, const double& v) {
    string_appendf(out, "%lf", v);
}

// ---- Bool

int PacBoolCoding::Write(const bool& v, std::uint8_t*& cursor, int&) {
    *cursor++ = v ? 1 : 0;
    return 1;
}

int PacBoolCoding::Read(bool& v, const std::uint8_t*& cursor, int& space) {
    // Unlike number and time reads, a short bool read leaves cursor and space as they were.
    if (space < 1) {
        v = false;
        return 0;
    }
    v = *cursor++ != 0;
    space -= 1;
    return 1;
}

// ---- Definitions and registry

AutoPacketDef PermsPacketDef;
AutoPacketDef LoadPacketDef;
AutoPacketDef FileHeaderPacketDef;
AutoPacketDef FileBodyPacketDef;
AutoPacketDef PlayPacketDef;
AutoPacketDef TestAutoPacketDef;

AutoPacketDef::~AutoPacketDef() {
    // FreeAutoPackets deletes the descriptors and clears these vectors, so after it has run this
    // loop finds nothing to delete a second time.
    for (PacVar* v : fields) delete v;
}

namespace {

// The TestAuto list describes an object that no class implements; it exists for the server.
struct TestAutoFields : AutoPacket {
    std::string address;
    std::string name;
    std::int32_t id = 0;
};

// The cast to P is unchecked, so an accessor made here may only be used on packets of type P,
// which is what each definition's fields assume.
template <class P, class T, T P::*M>
void* member_of(AutoPacket& p) {
    return &(static_cast<P&>(p).*M);
}

AutoPacketDef* const all_defs[] = {&PermsPacketDef,    &LoadPacketDef, &FileHeaderPacketDef,
                                   &FileBodyPacketDef, &PlayPacketDef, &TestAutoPacketDef};

void define(AutoPacketDef& def, std::uint32_t code, const char* name) {
    def.code = code;
    def.name = name;
}

}  // namespace

void RegisterAutoPackets() {
    // Perms is filled first, so a non-empty list means every definition is already filled; once
    // FreeAutoPackets has emptied the lists, a later call fills them again.
    if (!PermsPacketDef.fields.empty()) return;

    define(PermsPacketDef, PT_PERMS, "Perms");
    PermsPacketDef.fields.push_back(new PacVarUserPerms(
        "perms", &member_of<UdpPacketPerms, std::uint32_t, &UdpPacketPerms::perms>));

    define(LoadPacketDef, PT_LOAD, "Load");
    LoadPacketDef.fields.push_back(new PacVarFileId(
        "fileId", &member_of<UdpPacketLoad, std::uint32_t, &UdpPacketLoad::fileId>));

    define(FileHeaderPacketDef, PT_FILE_HEADER, "FileHeader");
    FileHeaderPacketDef.fields.push_back(new PacVarFileId(
        "id", &member_of<UdpPacketFileHeader, std::uint32_t, &UdpPacketFileHeader::id>));
    FileHeaderPacketDef.fields.push_back(new PacVarFileRole(
        "role", &member_of<UdpPacketFileHeader, std::uint32_t, &UdpPacketFileHeader::role>));
    FileHeaderPacketDef.fields.push_back(new PacVarInt(
        "length", &member_of<UdpPacketFileHeader, std::int32_t, &UdpPacketFileHeader::length>));

    define(FileBodyPacketDef, PT_FILE_BODY, "FileBody");
    FileBodyPacketDef.fields.push_back(new PacVarFileId(
        "id", &member_of<UdpPacketFileBody, std::uint32_t, &UdpPacketFileBody::id>));
    FileBodyPacketDef.fields.push_back(
        new PacVarChunk("data", &member_of<UdpPacketFileBody, NetChunk, &UdpPacketFileBody::data>));

    define(PlayPacketDef, PT_PLAY, "Play");
    // Push order is wire order: time (6 bytes), three doubles, one bool byte, then two 4-byte
    // ints.
    auto& pf = PlayPacketDef.fields;
    pf.push_back(new PacVarTime(
        "startTimestamp", &member_of<UdpPacketPlay, NetTime, &UdpPacketPlay::startTimestamp>));
    pf.push_back(new PacVarDouble(
        "startTimecode", &member_of<UdpPacketPlay, double, &UdpPacketPlay::startTimecode>));
    pf.push_back(
        new PacVarDouble("delay", &member_of<UdpPacketPlay, double, &UdpPacketPlay::delay>));
    pf.push_back(
        new PacVarDouble("speed", &member_of<UdpPacketPlay, double, &UdpPacketPlay::speed>));
    pf.push_back(
        new PacVarBool("isPlaying", &member_of<UdpPacketPlay, bool, &UdpPacketPlay::isPlaying>));
    pf.push_back(new PacVarInt("shownSub",
                               &member_of<UdpPacketPlay, std::int32_t, &UdpPacketPlay::shownSub>));
    pf.push_back(
        new PacVarInt("nextSub", &member_of<UdpPacketPlay, std::int32_t, &UdpPacketPlay::nextSub>));

    define(TestAutoPacketDef, PT_TEST_AUTO, "TestAuto");
    auto& tf = TestAutoPacketDef.fields;
    // Wire order is id, address, name, which is not the order the struct declares them in.
    tf.push_back(
        new PacVarInt("id", &member_of<TestAutoFields, std::int32_t, &TestAutoFields::id>));
    tf.push_back(new PacVarStr("address",
                               &member_of<TestAutoFields, std::string, &TestAutoFields::address>));
    tf.push_back(
        new PacVarStr("name", &member_of<TestAutoFields, std::string, &TestAutoFields::name>));
}

void FreeAutoPackets() {
    for (AutoPacketDef* def : all_defs) {
        for (PacVar* v : def->fields) delete v;
        def->fields.clear();
    }
}

// ---- AutoPacket

AutoPacket::AutoPacket(const AutoPacketDef& def_, std::uint32_t number_)
    : UdpPacket(number_, static_cast<int>(def_.code), def_.name.c_str(), 0), def(&def_) {}

AutoPacket& AutoPacket::operator=(const AutoPacket& other) {
    if (this == &other) return *this;
    // The header fields are copied first; def is taken from other before the loop, so other's
    // descriptors copy each value, and a chunk field ends up borrowing.
    number = other.number;
    type = other.type;
    flags = other.flags;
    sent = other.sent;
    orig = other.orig;
    name = other.name;
    def = other.def;
    if (def)
        for (PacVar* v : def->fields) v->copy(other, *this);
    return *this;
}

int AutoPacket::Serialize(std::uint8_t* buffer, int space) {
    // A negative space stands for a full UDP body.
    if (space < 0) space = UDP_MAX_BODY;
    // Time, double and bool writers do not count space, so never start what cannot fit.
    if (SerializedLength() > space) return -1;
    std::uint8_t* cursor = buffer;
    int total = 0;
    // The sum of each writer's result is the number of bytes written.
    for (PacVar* v : def->fields) total += v->Serialize(*this, cursor, space);
    return total;
}

int AutoPacket::Unserialize(const std::uint8_t* data, int length) {
    int space = length < 0 ? UDP_MAX_BODY : length;
    const std::uint8_t* cursor = data;
    int total = 0;
    for (PacVar* v : def->fields) {
        const int n = v->Unserialize(*this, cursor, space);
        // A negative result stops the read at once; fields read before it keep their new values.
        if (n < 0) return -1;
        total += n;
    }
    return total;
}

int AutoPacket::SerializedLength() const {
    int total = 0;
    for (PacVar* v : def->fields) total += v->SerializedLength(*this);
    return total;
}

void AutoPacket::ToString(std::string& out, const char* sep) const {
    bool first = true;
    for (PacVar* v : def->fields) {
        // The result has the form "perms=5", with sep between pairs, e.g. "id=7,role=2" when sep
        // is ",".
        if (!first) out += sep;
        first = false;
        out += v->name;
        out += '=';
        v->ToString(out, *this);
    }
}

bool AutoPacket::IsEqual(const UdpPacket& other) const {
    const auto* o = dynamic_cast<const AutoPacket*>(&other);
    // Both packets must share the same definition and the same dynamic type before any field is
    // compared.
    if (!o || o->def != def || typeid(*o) != typeid(*this)) return false;
    for (PacVar* v : def->fields)
        if (!v->IsEqual(*this, *o)) return false;
    return true;
}

// ---- Field-list classes

UdpPacketPerms::UdpPacketPerms(std::uint32_t number_, std::uint32_t perms_)
    : AutoPacket(PermsPacketDef, number_), perms(perms_) {}

UdpPacketLoad::UdpPacketLoad() : AutoPacket(LoadPacketDef, PACKET_NO_NUMBER) {}

UdpPacketFileHeader::UdpPacketFileHeader(std::uint32_t id_, std::uint32_t role_,
                                         std::int32_t length_, std::uint32_t number_)
    : AutoPacket(FileHeaderPacketDef, number_), id(id_), role(role_), length(length_) {}

UdpPacketFileBody::UdpPacketFileBody(std::uint32_t id_, const NetChunk* chunk,
                                     std::uint32_t number_)
    : AutoPacket(FileBodyPacketDef, number_), id(id_) {
    // Assigning a chunk borrows its pointer, length and offset, so the caller's chunk must outlive
    // this packet.
    if (chunk) data = *chunk;  // borrowed
}

UdpPacketFileBody& UdpPacketFileBody::operator=(const UdpPacketFileBody& other) {
    if (this == &other) return *this;
    AutoPacket::operator=(other);
    id = other.id;
    data = other.data;  // borrowed
    return *this;
}

UdpPacketFileBody::~UdpPacketFileBody() {
    // Clear frees the bytes only if this packet owns them, as it does after Unserialize copied
    // them in; a borrowed view is just dropped.
    data.Clear();
}

UdpPacketPlay::UdpPacketPlay(std::uint32_t number_) : AutoPacket(PlayPacketDef, number_) {}

bool FileBodiesOverlap(const UdpPacketFileBody* a, const UdpPacketFileBody* b) {
    if (!a || !b) return false;
    const NetChunk* first = &b->data;
    const NetChunk* other = &a->data;
    // The lower offset goes first. Example: a at 100 with length 50 and b at 120 give first = a,
    // and 150 > 120 means overlap; the 64-bit sum keeps offset plus length from wrapping around.
    if (a->data.dstOffset < b->data.dstOffset) std::swap(first, other);
    return static_cast<std::uint64_t>(first->dstOffset) + first->length > other->dstOffset;
}
