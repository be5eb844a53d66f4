// Packets written field by field from a field list (types 7 to 12), and the chunk of file bytes
// that a FileBody carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/packet.h"

// A piece of a file: bytes it may own, and where they belong in the file.
// Copying a chunk gives a borrowed view of the same bytes: only the owner frees them.
struct NetChunk {
    NetChunk() = default;
    NetChunk(const NetChunk& other);
    NetChunk& operator=(const NetChunk& other);
    ~NetChunk();

    // Frees owned bytes, then points to the given ones (not owned); dstOffset is kept.
    void SetBorrowed(const std::uint8_t* bytes, std::uint32_t len);
    void Clear() { SetBorrowed(nullptr, 0); }
    // An owned copy of the bytes (cleared when there are none). On allocation failure the
    // chunk stays empty and the failure is logged.
    void CopyData(std::uint32_t len, const std::uint8_t* bytes);
    // Takes over the other chunk's bytes (and their ownership); the other is left empty.
    void TakeFrom(NetChunk& other);
    // Where CopyData gets its buffers: new (std::nothrow) unless a test makes it fail.
    static std::uint8_t* (*allocate)(std::uint32_t length);
    // Drops the first n bytes of a borrowed chunk; an owned chunk is left alone.
    void TrimStart(std::uint32_t n);
    void ToString(std::string& out, const char* separator) const;

    std::uint8_t* data = nullptr;
    bool owned = false;
    std::uint32_t dstOffset = 0;
    std::uint32_t length = 0;
};

class AutoPacket;

// Where a field's value lives in a packet object of its type.
typedef void* (*PacVarAccess)(AutoPacket& packet);

// A field descriptor. It holds no value: one descriptor serves every packet of its type.
class PacVar {
public:
    PacVar(int kind, const char* name, PacVarAccess member);
    virtual ~PacVar() = default;

    virtual int Serialize(AutoPacket& packet, std::uint8_t*& cursor, int& space);
    virtual int Unserialize(AutoPacket& packet, const std::uint8_t*& cursor, int& space);
    virtual int SerializedLength(const AutoPacket& packet);
    virtual void ToString(std::string& out, const AutoPacket& packet);
    virtual bool IsEqual(const AutoPacket& a, const AutoPacket& b);
    virtual void copy(const AutoPacket& from, AutoPacket& to);

    int kind;
    std::string name;
    PacVarAccess member;

protected:
    template <class T>
    T& value(AutoPacket& p) const {
        return *static_cast<T*>(member(p));
    }
    template <class T>
    const T& value(const AutoPacket& p) const {
        return *static_cast<const T*>(member(const_cast<AutoPacket&>(p)));
    }
};

// A field kind is one descriptor class over the coding of its value. A coding names the value
// type and the kind id and gives the value's writer, reader, wire length, text and comparison;
// copying is the value's own assignment (a chunk's assignment borrows the bytes).
template <class Coding>
class PacVarOf : public PacVar {
public:
    typedef typename Coding::Value Value;

    PacVarOf(const char* field_name, PacVarAccess access)
        : PacVar(Coding::kKind, field_name, access) {}
    int Serialize(AutoPacket& packet, std::uint8_t*& cursor, int& space) override {
        return Coding::Write(value<Value>(packet), cursor, space);
    }
    int Unserialize(AutoPacket& packet, const std::uint8_t*& cursor, int& space) override {
        return Coding::Read(value<Value>(packet), cursor, space);
    }
    int SerializedLength(const AutoPacket& packet) override {
        return Coding::Length(value<Value>(packet));
    }
    void ToString(std::string& out, const AutoPacket& packet) override {
        Coding::Text(out, value<Value>(packet));
    }
    bool IsEqual(const AutoPacket& a, const AutoPacket& b) override {
        return Coding::Equal(value<Value>(a), value<Value>(b));
    }
    void copy(const AutoPacket& from, AutoPacket& to) override {
        value<Value>(to) = value<Value>(from);
    }
};

// The codings. Readers read only within `space` and reduce it by what they consume; writers
// are called only once the whole body is known to fit.

// The four 32-bit number kinds: 4 bytes little-endian; they differ in signedness and kind id.
template <class T, int KIND>
struct PacNumCoding {
    typedef T Value;
    static constexpr int kKind = KIND;
    static int Write(const T& v, std::uint8_t*& cursor, int& space);
    static int Read(T& v, const std::uint8_t*& cursor, int& space);  // a short read gives 0
    static int Length(const T&) { return 4; }
    static void Text(std::string& out, const T& v);
    static bool Equal(const T& a, const T& b) { return a == b; }
};

// A NUL-terminated string.
struct PacStrCoding {
    typedef std::string Value;
    static constexpr int kKind = 7;
    static int Write(const std::string& v, std::uint8_t*& cursor, int& space);
    static int Read(std::string& v, const std::uint8_t*& cursor, int& space);
    static int Length(const std::string& v) { return static_cast<int>(v.size()) + 1; }
    static void Text(std::string& out, const std::string& v) { out += v; }
    static bool Equal(const std::string& a, const std::string& b) { return a == b; }
};

// u32 destination offset, u32 length, then the bytes; the reader gives -1 when the bytes are
// not all there.
struct PacChunkCoding {
    typedef NetChunk Value;
    static constexpr int kKind = 8;
    static int Write(const NetChunk& v, std::uint8_t*& cursor, int& space);
    static int Read(NetChunk& v, const std::uint8_t*& cursor, int& space);
    static int Length(const NetChunk& v);
    static void Text(std::string& out, const NetChunk& v) { v.ToString(out, ","); }
    static bool Equal(const NetChunk& a, const NetChunk& b);  // offset, length and bytes
};

// A 48-bit time (6 bytes); a short read gives an unset time.
struct PacTimeCoding {
    typedef NetTime Value;
    static constexpr int kKind = 12;
    static int Write(const NetTime& v, std::uint8_t*& cursor, int& space);
    static int Read(NetTime& v, const std::uint8_t*& cursor, int& space);
    static int Length(const NetTime&) { return 6; }
    static void Text(std::string& out, const NetTime& v);
    static bool Equal(const NetTime& a, const NetTime& b) { return TimesEqual(a, b); }
};

// A portable double (PORTABLE_DOUBLE_SIZE bytes); a NaN equals nothing.
struct PacDoubleCoding {
    typedef double Value;
    static constexpr int kKind = 13;
    static int Write(const double& v, std::uint8_t*& cursor, int& space);
    static int Read(double& v, const std::uint8_t*& cursor, int& space);
    static int Length(const double&) { return PORTABLE_DOUBLE_SIZE; }
    static void Text(std::string& out, const double& v);
    static bool Equal(const double& a, const double& b) { return a == b; }
};

// One byte, 1 or 0; a short read gives false.
struct PacBoolCoding {
    typedef bool Value;
    static constexpr int kKind = 14;
    static int Write(const bool& v, std::uint8_t*& cursor, int& space);
    static int Read(bool& v, const std::uint8_t*& cursor, int& space);
    static int Length(const bool&) { return 1; }
    static void Text(std::string& out, const bool& v) { out += v ? "true" : "false"; }
    static bool Equal(const bool& a, const bool& b) { return a == b; }
};

template <class T, int KIND>
using PacVarNum = PacVarOf<PacNumCoding<T, KIND>>;

typedef PacVarNum<std::int32_t, 3> PacVarInt;
typedef PacVarNum<std::uint32_t, 9> PacVarUserPerms;
typedef PacVarNum<std::uint32_t, 10> PacVarFileId;
typedef PacVarNum<std::uint32_t, 11> PacVarFileRole;
typedef PacVarOf<PacStrCoding> PacVarStr;
typedef PacVarOf<PacChunkCoding> PacVarChunk;
typedef PacVarOf<PacTimeCoding> PacVarTime;
typedef PacVarOf<PacDoubleCoding> PacVarDouble;
typedef PacVarOf<PacBoolCoding> PacVarBool;

// One field-list packet type: its code, name and fields in wire order.
struct AutoPacketDef {
    AutoPacketDef() = default;
    AutoPacketDef(const AutoPacketDef&) = delete;
    AutoPacketDef& operator=(const AutoPacketDef&) = delete;
    ~AutoPacketDef();

    std::uint32_t code = 0;
    std::string name = "Invalid";
    std::vector<PacVar*> fields;  // owned between RegisterAutoPackets and FreeAutoPackets
};

// The six definitions; empty until RegisterAutoPackets.
extern AutoPacketDef PermsPacketDef;
extern AutoPacketDef LoadPacketDef;
extern AutoPacketDef FileHeaderPacketDef;
extern AutoPacketDef FileBodyPacketDef;
extern AutoPacketDef PlayPacketDef;
extern AutoPacketDef TestAutoPacketDef;

// Fills the six definitions (once, before any field-list packet is built or read; calling it
// again while they are filled does nothing).
void RegisterAutoPackets();
// Deletes every field descriptor; code and name stay. After every packet thread has ended.
void FreeAutoPackets();

class AutoPacket : public UdpPacket {
public:
    AutoPacket(const AutoPacketDef& def, std::uint32_t number);
    AutoPacket(const AutoPacket&) = default;
    AutoPacket& operator=(const AutoPacket& other);

    int Serialize(std::uint8_t* buffer, int space) override;
    int Unserialize(const std::uint8_t* data, int length) override;
    int SerializedLength() const override;
    void ToString(std::string& out, const char* separator) const override;
    bool IsEqual(const UdpPacket& other) const override;

    const AutoPacketDef* def;
};

class UdpPacketPerms : public AutoPacket {
public:
    explicit UdpPacketPerms(std::uint32_t number = PACKET_NO_NUMBER, std::uint32_t perms = 0);
    std::uint32_t perms = 0;
};

class UdpPacketLoad : public AutoPacket {
public:
    UdpPacketLoad();
    std::uint32_t fileId = 0;
};

class UdpPacketFileHeader : public AutoPacket {
public:
    UdpPacketFileHeader(std::uint32_t id = 0, std::uint32_t role = 0, std::int32_t length = 0,
                        std::uint32_t number = PACKET_NO_NUMBER);
    std::uint32_t id;
    std::uint32_t role;
    std::int32_t length;
};

class UdpPacketFileBody : public AutoPacket {
public:
    // Borrows the chunk's bytes (data pointer, length and offset; never its ownership).
    explicit UdpPacketFileBody(std::uint32_t id = 0, const NetChunk* chunk = nullptr,
                               std::uint32_t number = PACKET_NO_NUMBER);
    UdpPacketFileBody(const UdpPacketFileBody&) = default;  // the chunk copy borrows
    UdpPacketFileBody& operator=(const UdpPacketFileBody& other);
    ~UdpPacketFileBody() override;

    std::uint32_t id;
    NetChunk data;
};

class UdpPacketPlay : public AutoPacket {
public:
    explicit UdpPacketPlay(std::uint32_t number = PACKET_NO_NUMBER);

    NetTime startTimestamp;  // unset
    double startTimecode = 0.0;
    double delay = 0.0;
    double speed = 1.0;
    bool isPlaying = false;
    std::int32_t shownSub = -1;
    std::int32_t nextSub = -1;
};

// Whether the data ranges of two FileBody packets overlap; false when either is missing.
bool FileBodiesOverlap(const UdpPacketFileBody* a, const UdpPacketFileBody* b);
