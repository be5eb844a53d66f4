// File transfer on one connection: the outgoing variable pushes a file in pieces and keeps
// every piece until it is acknowledged; the incoming variable stores every piece by number
// and rebuilds the file once all its bytes are there; the router passes each received header
// or piece to the right one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/auto_packet.h"
#include "net/con_var.h"
#include "net/lock.h"
#include "net/packet_queue.h"

// Results of the receive steps.
constexpr std::int32_t FILE_IGNORED = 0;
constexpr std::int32_t FILE_PROGRESSED = 1;
constexpr std::int32_t FILE_DUPLICATE = 2;
constexpr std::int32_t FILE_STARTED = 3;
constexpr std::int32_t FILE_FINISHED = 4;
constexpr std::int32_t FILE_ABORTED = 5;

// Stages of a transfer as the listener hears them.
constexpr std::int32_t FILE_STAGE_STARTED = 0;
constexpr std::int32_t FILE_STAGE_PROGRESSED = 1;
constexpr std::int32_t FILE_STAGE_FINISHED = 2;
constexpr std::int32_t FILE_STAGE_ABORTED = 3;

constexpr std::uint32_t FILE_ROLE_SUBTITLES = 1;
constexpr std::uint32_t FILE_PIECE_BYTES = 460;
constexpr std::uint32_t FILE_MAX_LENGTH = 500000;
constexpr int FILE_BURST_PIECES = 100;
constexpr int FILE_RESEND_PIECES = 19;

// What the two file variables share: placeholder answers and hooks that only log, and the
// receive entry.
class ConVarFileEnd : public ConVar, public Lockable {
public:
    NetTime GetLastResponseTime() override;
    std::uint32_t GetLastNumSent() override;
    virtual void FileStarted();
    virtual void FileProgressed();
    virtual void FileFinished();
    virtual void FileAborted();

    // The receive step under the variable's lock, then, with the lock released, the hook of
    // its result.
    std::int32_t Receive(UdpPacket& packet);

protected:
    // className: the variable's class as its log labels spell it.
    ConVarFileEnd(ConVarConnection* connection, const char* className);
    ~ConVarFileEnd() = default;
    virtual std::int32_t receiveStep(UdpPacket& packet) = 0;
    void unimplemented(const char* method) const;

private:
    const char* className_;
};

class ConVarFileIn : public ConVarFileEnd {
public:
    ConVarFileIn(ConVarConnection* connection, std::uint32_t role, std::int64_t interval);

    std::int32_t JustReceived(UdpPacket& packet) override;  // under the variable's lock
    void JustSent(UdpPacket& packet) override;
    void DoChores(const NetTime& now) override;
    std::string ToString(const char* separator, bool verbose) override;

    // Numbered (not for an ACK): after the last number of the packet's queue. Then sent and
    // recorded.
    bool sendPacket(UdpPacket& packet, bool numbered);
    // Whether a new piece overlaps its stored neighbours.
    bool Overlap(const UdpPacketFileBody& packet);
    // Every byte of the announced file is covered by a received piece.
    bool Covered() const { return coveredBytes == total; }

    std::int64_t interval;
    std::uint32_t id = 0;
    std::uint32_t role;
    OTMPQueue<UdpPacketFileBody> bodies{true};
    OTOPQueue<UdpPacketFileHeader> header;
    std::uint32_t total = 0;
    std::uint32_t current = 0;

protected:
    ~ConVarFileIn() = default;
    // The bytes of the file that the stored pieces cover: the lengths adding up is not
    // enough, an overlap plus a gap adds up too.
    std::vector<bool> covered;
    std::uint32_t coveredBytes = 0;

private:
    void restart(std::uint32_t newId, std::uint32_t length);
    // Marks a new piece's bytes; the number of them that were not covered yet.
    std::uint32_t cover(const UdpPacketFileBody& piece);
    std::int32_t receiveStep(UdpPacket& packet) override { return JustReceived(packet); }
};

class ClientVarFileIn : public ConVarFileIn {
public:
    explicit ClientVarFileIn(ConVarConnection* connection)
        : ConVarFileIn(connection, FILE_ROLE_SUBTITLES, 1000) {}

    void FileStarted() override;
    void FileProgressed() override;
    void FileFinished() override;
    void FileAborted() override;

    // The received file's text (cut before its first NUL); false until it is complete.
    bool RebuildText(std::string& out);

private:
    void progress(std::int32_t stage);
};

class ConVarFileOut : public ConVarFileEnd {
public:
    explicit ConVarFileOut(ConVarConnection* connection);

    void DoChores(const NetTime& now) override;
    std::string ToString(const char* separator, bool verbose) override;

    // Starts sending a copy of the bytes (a transfer under way is dropped). False, with
    // nothing changed, when the file is longer than maxLen.
    bool SendData(std::uint32_t length, const std::uint8_t* bytes);

    std::int32_t justReceived(UdpPacket& packet);
    void justSent(UdpPacket& packet);
    bool sendPacket(UdpPacket& packet, bool numbered);
    void reset();
    void clearData();
    void sendBodies(const NetTime& start, int count);
    void sendPieces(const NetTime& start, int count, std::int64_t limit);
    bool sendNextBody();

    std::int64_t interval = 2000;
    std::uint32_t id = 0;
    std::uint32_t role = FILE_ROLE_SUBTITLES;
    OTMPQueue<UdpPacketFileBody> bodies{false};
    OTOPQueue<UdpPacketFileHeader> header;
    NetChunk whole;
    NetChunk unsent;
    std::uint32_t maxLen = FILE_MAX_LENGTH;
    std::uint32_t acked = 0;
    std::uint32_t total = 0;

protected:
    ~ConVarFileOut() = default;
    std::int32_t receiveStep(UdpPacket& packet) override { return justReceived(packet); }
    NetTime localNow();
};

class ClientVarFileOut : public ConVarFileOut {
public:
    explicit ClientVarFileOut(ConVarConnection* connection) : ConVarFileOut(connection) {}

    void FileFinished() override;
    void FileStarted() override;
    void FileProgressed() override;
    void FileAborted() override;

private:
    void progress(std::int32_t stage);
};

// Routes received headers and pieces between the two file variables of a connection.
class ConVarFile : public ConVar {
public:
    ConVarFile(ConVarConnection* connection, ConVarFileIn* in_, ConVarFileOut* out_)
        : ConVar(connection), in(in_), out(out_) {}

    void DoChores(const NetTime& now) override;
    void ReceiveHeader(UdpPacketFileHeader& packet);
    void ReceiveBody(UdpPacketFileBody& packet);

    ConVarFileIn* in;
    ConVarFileOut* out;
};
