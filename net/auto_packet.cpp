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
    if (owned) delete[] data;
    // A borrowed view never writes through this pointer.
    data = const_cast<std::uint8_t*>(bytes);
    length = len;
    owned = false;
}

void NetChunk::CopyData(std::uint32_t len, const std::uint8_t* bytes) {
    Clear();
    if (!bytes || len == 0) return;
    std::uint8_t* copy = new (std::nothrow) std::uint8_t[len];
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
int PacVarNum<T, KIND>::Serialize(AutoPacket& p, std::uint8_t*& cursor, int& space) {
    WriteLE(cursor, static_cast<std::uint32_t>(this->template value<T>(p)), 4);
    space -= 4;
    return 4;
}

template <class T, int KIND>
int PacVarNum<T, KIND>::Unserialize(AutoPacket& p, const std::uint8_t*& cursor, int& space) {
    if (space < 4) {
        const int rest = space > 0 ? space : 0;
        cursor += rest;
        space = 0;
        this->template value<T>(p) = 0;
        return rest;
    }
    this->template value<T>(p) = static_cast<T>(static_cast<std::uint32_t>(ReadLE(4, cursor)));
    space -= 4;
    return 4;
}

template <class T, int KIND>
int PacVarNum<T, KIND>::SerializedLength(const AutoPacket&) {
    return 4;
}

template <class T, int KIND>
void PacVarNum<T, KIND>::ToString(std::string& out, const AutoPacket& p) {
    const T v = this->template value<T>(p);
    if (std::is_signed<T>::value)
        string_appendf(out, "%d", static_cast<int>(v));
    else
        string_appendf(out, "%u", static_cast<unsigned>(v));
}

template <class T, int KIND>
bool PacVarNum<T, KIND>::IsEqual(const AutoPacket& a, const AutoPacket& b) {
    return this->template value<T>(a) == this->template value<T>(b);
}

template <class T, int KIND>
void PacVarNum<T, KIND>::copy(const AutoPacket& from, AutoPacket& to) {
    this->template value<T>(to) = this->template value<T>(from);
}

template class PacVarNum<std::int32_t, 3>;
template class PacVarNum<std::uint32_t, 9>;
template class PacVarNum<std::uint32_t, 10>;
template class PacVarNum<std::uint32_t, 11>;

// ---- String

int PacVarStr::Serialize(AutoPacket& p, std::uint8_t*& cursor, int& space) {
    return WriteCString(value<std::string>(p), space, cursor);
}
int PacVarStr::Unserialize(AutoPacket& p, const std::uint8_t*& cursor, int& space) {
    const int before = space;
    ReadCString(cursor, space, value<std::string>(p));
    return before - space;
}
int PacVarStr::SerializedLength(const AutoPacket& p) {
    return static_cast<int>(value<std::string>(p).size()) + 1;
}
void PacVarStr::ToString(std::string& out, const AutoPacket& p) {
    out += value<std::string>(p);
}
bool PacVarStr::IsEqual(const AutoPacket& a, const AutoPacket& b) {
    return value<std::string>(a) == value<std::string>(b);
}
void PacVarStr::copy(const AutoPacket& from, AutoPacket& to) {
    value<std::string>(to) = value<std::string>(from);
}

// ---- Chunk

int PacVarChunk::Serialize(AutoPacket& p, std::uint8_t*& cursor, int& space) {
    const NetChunk& c = value<NetChunk>(p);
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

int PacVarChunk::Unserialize(AutoPacket& p, const std::uint8_t*& cursor, int& space) {
    NetChunk& c = value<NetChunk>(p);
    const int before = space;
    const std::uint32_t offset = ReadU32(cursor, space);
    const std::uint32_t len = ReadU32(cursor, space);
    if (static_cast<long>(len) > space) return -1;
    c.CopyData(len, cursor);
    c.dstOffset = offset;
    cursor += len;
    space -= static_cast<int>(len);
    return before - space;
}

int PacVarChunk::SerializedLength(const AutoPacket& p) {
    const std::uint32_t len = value<NetChunk>(p).length;
    // Saturate so that an absurd length can only ever read as too long.
    return len > 0x10000000u ? 0x10000000 : 8 + static_cast<int>(len);
}

void PacVarChunk::ToString(std::string& out, const AutoPacket& p) {
    value<NetChunk>(p).ToString(out, ",");
}

bool PacVarChunk::IsEqual(const AutoPacket& a, const AutoPacket& b) {
    const NetChunk& x = value<NetChunk>(a);
    const NetChunk& y = value<NetChunk>(b);
    if (x.dstOffset != y.dstOffset || x.length != y.length) return false;
    if (x.length == 0 || x.data == y.data) return true;
    if (!x.data || !y.data) return false;
    return std::memcmp(x.data, y.data, x.length) == 0;
}

void PacVarChunk::copy(const AutoPacket& from, AutoPacket& to) {
    value<NetChunk>(to) = value<NetChunk>(from);  // a borrowed view
}

// ---- Time

int PacVarTime::Serialize(AutoPacket& p, std::uint8_t*& cursor, int&) {
    cursor += WriteTime48(value<NetTime>(p), cursor);
    return 6;
}
int PacVarTime::Unserialize(AutoPacket& p, const std::uint8_t*& cursor, int& space) {
    if (space < 6) {
        const int rest = space > 0 ? space : 0;
        value<NetTime>(p) = NetTime(boost::posix_time::not_a_date_time);
        cursor += rest;
        space = 0;
        return rest;
    }
    cursor += ReadTime48(cursor, value<NetTime>(p));
    space -= 6;
    return 6;
}
int PacVarTime::SerializedLength(const AutoPacket&) {
    return 6;
}
void PacVarTime::ToString(std::string& out, const AutoPacket& p) {
    try {
        out += time_to_text(value<NetTime>(p), TIME_TEXT_SIMPLE, 0, 0);
    } catch (...) {
        out += "-~";
    }
}
bool PacVarTime::IsEqual(const AutoPacket& a, const AutoPacket& b) {
    return TimesEqual(value<NetTime>(a), value<NetTime>(b));
}
void PacVarTime::copy(const AutoPacket& from, AutoPacket& to) {
    value<NetTime>(to) = value<NetTime>(from);
}

// ---- Double

int PacVarDouble::Serialize(AutoPacket& p, std::uint8_t*& cursor, int& space) {
    if (space < PORTABLE_DOUBLE_SIZE) return 0;
    cursor += WriteDouble(cursor, value<double>(p));
    return PORTABLE_DOUBLE_SIZE;
}
int PacVarDouble::Unserialize(AutoPacket& p, const std::uint8_t*& cursor, int& space) {
    int consumed = 0;
    value<double>(p) = ReadDouble(cursor, space > 0 ? space : 0, consumed);
    cursor += consumed;
    space -= consumed;
    return consumed;
}
int PacVarDouble::SerializedLength(const AutoPacket&) {
    return PORTABLE_DOUBLE_SIZE;
}
void PacVarDouble::ToString(std::string& out, const AutoPacket& p) {
    string_appendf(out, "%lf", value<double>(p));
}
bool PacVarDouble::IsEqual(const AutoPacket& a, const AutoPacket& b) {
    return value<double>(a) == value<double>(b);
}
void PacVarDouble::copy(const AutoPacket& from, AutoPacket& to) {
    value<double>(to) = value<double>(from);
}

// ---- Bool

int PacVarBool::Serialize(AutoPacket& p, std::uint8_t*& cursor, int&) {
    *cursor++ = value<bool>(p) ? 1 : 0;
    return 1;
}
int PacVarBool::Unserialize(AutoPacket& p, const std::uint8_t*& cursor, int& space) {
    if (space < 1) {
        value<bool>(p) = false;
        return 0;
    }
    value<bool>(p) = *cursor++ != 0;
    space -= 1;
    return 1;
}
int PacVarBool::SerializedLength(const AutoPacket&) {
    return 1;
}
void PacVarBool::ToString(std::string& out, const AutoPacket& p) {
    out += value<bool>(p) ? "true" : "false";
}
bool PacVarBool::IsEqual(const AutoPacket& a, const AutoPacket& b) {
    return value<bool>(a) == value<bool>(b);
}
void PacVarBool::copy(const AutoPacket& from, AutoPacket& to) {
    value<bool>(to) = value<bool>(from);
}

// ---- Definitions and registry

AutoPacketDef PermsPacketDef;
AutoPacketDef LoadPacketDef;
AutoPacketDef FileHeaderPacketDef;
AutoPacketDef FileBodyPacketDef;
AutoPacketDef PlayPacketDef;
AutoPacketDef TestAutoPacketDef;

AutoPacketDef::~AutoPacketDef() {
    for (PacVar* v : fields) delete v;
}

namespace {

// The TestAuto list describes an object that no class implements; it exists for the server.
struct TestAutoFields : AutoPacket {
    std::string address;
    std::string name;
    std::int32_t id = 0;
};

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
    if (space < 0) space = UDP_MAX_BODY;
    // Time, double and bool writers do not count space, so never start what cannot fit.
    if (SerializedLength() > space) return -1;
    std::uint8_t* cursor = buffer;
    int total = 0;
    for (PacVar* v : def->fields) total += v->Serialize(*this, cursor, space);
    return total;
}

int AutoPacket::Unserialize(const std::uint8_t* data, int length) {
    int space = length < 0 ? UDP_MAX_BODY : length;
    const std::uint8_t* cursor = data;
    int total = 0;
    for (PacVar* v : def->fields) {
        const int n = v->Unserialize(*this, cursor, space);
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
        if (!first) out += sep;
        first = false;
        out += v->name;
        out += '=';
        v->ToString(out, *this);
    }
}

bool AutoPacket::IsEqual(const UdpPacket& other) const {
    const auto* o = dynamic_cast<const AutoPacket*>(&other);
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
    data.Clear();
}

UdpPacketPlay::UdpPacketPlay(std::uint32_t number_) : AutoPacket(PlayPacketDef, number_) {}

bool FileBodiesOverlap(const UdpPacketFileBody* a, const UdpPacketFileBody* b) {
    if (!a || !b) return false;
    const NetChunk* first = &b->data;
    const NetChunk* other = &a->data;
    if (a->data.dstOffset < b->data.dstOffset) std::swap(first, other);
    return static_cast<std::uint64_t>(first->dstOffset) + first->length > other->dstOffset;
}
