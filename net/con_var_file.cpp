/*
 * Moves one file at a time over a connection in numbered pieces. ConVarFileOut announces a file
 * with a header, starts sending body pieces once that header is acknowledged, and counts
 * acknowledged bytes until they reach the total. ConVarFileIn accepts a header of its role,
 * acknowledges every piece, records which byte positions are covered and reports completion only
 * when the count and the coverage both agree. ConVarFileEnd::Receive runs receiveStep under the
 * lock and turns its result into the FileStarted, FileProgressed, FileFinished or FileAborted
 * hooks, which the client subclasses turn into progress reports. ConVarFile routes incoming
 * packets to the two ends by file id and runs both ends' chores.
 */
#include "net/con_var_file.h"

#include <algorithm>
#include <cstdlib>

#include "model/debug_log.h"
#include "model/string_helpers.h"
#include "net/node_con.h"

namespace {

std::string text_of(const UdpPacket& p) {
    return PacketToString(p, ",");
}

// The report reaches only a ClientCon; on any other connection, or a null one, it is dropped.
void report(ConVarConnection* con, NodeReport r) {
    if (auto* c = dynamic_cast<ClientCon*>(con)) c->Report(std::move(r));
}

// A numbered packet that is not an ACK follows the last one its type's queue has sent.
template <class Var>
void number_packet(Var& var, UdpPacket& packet) {
    // An acknowledgement keeps the number of the packet it echoes, so the peer's queue can match
    // it.
    if (packet.IsAck()) return;
    const bool body = dynamic_cast<UdpPacketFileBody*>(&packet) != nullptr;
    // Headers and bodies are numbered in separate sequences, each taken from its own queue: if the
    // last body sent was 7, the next body is 8, whatever the header numbers are.
    packet.number = (body ? var.bodies.GetLastNumSent() : var.header.GetLastNumSent()) + 1;
}

}  // namespace

// ---- ConVarFileEnd

ConVarFileEnd::ConVarFileEnd(ConVarConnection* connection, const char* className)
    : ConVar(connection), className_(className) {}

// The label is the class name given to the constructor, then "::" and the method, for example
// "ConVarFileIn::FileStarted".
void ConVarFileEnd::unimplemented(const char* method) const {
    debug_log((std::string(className_) + "::" + method).c_str(), DBG_ODD, "UNIMPLEMENTED!\n");
}

NetTime ConVarFileEnd::GetLastResponseTime() {
    unimplemented("GetLastResponseTime");
    return NetTime(boost::posix_time::not_a_date_time);
}

std::uint32_t ConVarFileEnd::GetLastNumSent() {
    unimplemented("GetLastNumSent");
    return PACKET_NO_NUMBER;
}

// The base hooks only log; the client subclasses override them to report progress.
void ConVarFileEnd::FileStarted() {
    unimplemented("FileStarted");
}
void ConVarFileEnd::FileProgressed() {
    unimplemented("FileProgressed");
}
void ConVarFileEnd::FileFinished() {
    unimplemented("FileFinished");
}
void ConVarFileEnd::FileAborted() {
    unimplemented("FileAborted");
}

std::int32_t ConVarFileEnd::Receive(UdpPacket& packet) {
    // The lock covers only the step; the hooks run after unlock, and ClientVarFileIn::FileFinished
    // reaches RebuildText, which takes the lock itself.
    lock();
    const std::int32_t r = receiveStep(packet);
    unlock();
    switch (r) {
        case FILE_PROGRESSED:
            FileProgressed();
            break;
        case FILE_STARTED:
            FileStarted();
            break;
        case FILE_FINISHED:
            FileFinished();
            break;
        case FILE_ABORTED:
            FileAborted();
            break;
        // Results other than the four file events call no hook but are still returned.
        default:
            break;
    }
    return r;
}

// ---- ConVarFileIn

ConVarFileIn::ConVarFileIn(ConVarConnection* connection, std::uint32_t role_,
                           std::int64_t interval_)
    : ConVarFileEnd(connection, "ConVarFileIn"), interval(interval_), role(role_) {}

std::int32_t ConVarFileIn::JustReceived(UdpPacket& packet) {
    const char* label = "ConVarFileIn::JustReceived";
    if (auto* h = dynamic_cast<UdpPacketFileHeader*>(&packet)) {
        // A header of another role is dropped without an acknowledgement.
        if (h->role != role) {
            debug_log(label, DBG_NET,
                      "I want file role %ld but received file role %ld.\nPacket: %s\n",
                      static_cast<long>(role), static_cast<long>(h->role), text_of(*h).c_str());
            return FILE_IGNORED;
        }
        const bool abort = (h->flags & PACKET_FLAG_ABORT) != 0;
        // The sender's own limit holds here too; a header outside it is not acknowledged,
        // so it starts nothing and throws away no file under way.
        if (!abort && !h->IsAck() &&
            (h->length < 0 || static_cast<std::uint32_t>(h->length) > FILE_MAX_LENGTH)) {
            debug_log(label, DBG_NET,
                      "Refusing a file of %ld bytes: a file has 0 to %ld bytes.\nPacket: %s\n",
                      static_cast<long>(h->length), static_cast<long>(FILE_MAX_LENGTH),
                      text_of(*h).c_str());
            return FILE_IGNORED;
        }
        // An abort must name the file under way; an abort for another id is dropped, so it cannot
        // wipe the current transfer.
        if (abort && h->id != id) {
            debug_log(label, DBG_NET, "CANNOT ABORT file with id = %ld. My fileId = %ld\n",
                      static_cast<long>(h->id), static_cast<long>(id));
            return FILE_IGNORED;
        }
        const std::int32_t r = header.JustReceived(*h);
        // Queue results other than new or duplicate are passed through unchanged.
        if (r != QUEUE_NEW && r != QUEUE_DUPLICATE) return r;
        if (!h->IsAck()) {
            h->flags |= PACKET_FLAG_ACK;
            // The flag is set on the received packet itself, and it is sent unnumbered, so it
            // keeps the sender's number.
            sendPacket(*h, false);  // a repeated header is acknowledged again
        }
        // A repeated header is answered but restarts nothing, so the progress made so far is kept.
        if (r == QUEUE_DUPLICATE) return FILE_IGNORED;
        if (abort) {
            // Id 0 and length 0 empty the store and the coverage.
            restart(0, 0);
            return FILE_ABORTED;
        }
        // Starts the new file: its id and announced length come from the header, and the counters
        // and coverage are reset for that many bytes.
        restart(h->id, static_cast<std::uint32_t>(h->length));
        return FILE_STARTED;
    }
    if (auto* b = dynamic_cast<UdpPacketFileBody*>(&packet)) {
        // Acknowledgements of pieces are not expected on this end and are ignored.
        if (b->IsAck()) return FILE_IGNORED;
        // A piece of another file is dropped without an acknowledgement.
        if (b->id != id) {
            debug_log(label, DBG_NET, "BAD! I want file id = %ld, but pkt: %s\n",
                      static_cast<long>(id), text_of(*b).c_str());
            return FILE_IGNORED;
        }
        // A piece without bytes adds nothing: acknowledged, not kept. Kept, a stream of them
        // would grow the store without bound and finish a finished file again and again.
        if (b->data.length == 0) {
            b->flags |= PACKET_FLAG_ACK;
            sendPacket(*b, false);
            return FILE_IGNORED;
        }
        // A new piece that does not fit the announced length could never complete the file;
        // it is not kept, so a sender cannot make the store grow without bound.
        const std::uint64_t end = static_cast<std::uint64_t>(b->data.dstOffset) + b->data.length;
        // Pieces whose number is already stored skip this check, so a repeat of a kept piece still
        // reaches the queue as a duplicate and is acknowledged again. With total 1000, a new piece
        // at offset 950 with 100 bytes ends at 1050 and is dropped; with current 950, any new
        // piece of 100 bytes is dropped as well.
        if (!bodies.Store().Find(b->number) &&
            (end > total || static_cast<std::uint64_t>(current) + b->data.length > total)) {
            debug_log(label, DBG_NET, "Piece outside the announced file of %ld bytes dropped: %s\n",
                      static_cast<long>(total), text_of(*b).c_str());
            return FILE_IGNORED;
        }
        const std::int32_t r = bodies.JustReceived(*b);
        if (r != QUEUE_NEW && r != QUEUE_DUPLICATE) return r;
        b->flags |= PACKET_FLAG_ACK;
        sendPacket(*b, false);  // the acknowledgement carries the piece's bytes back
        // A duplicate is acknowledged again but counted only once.
        if (r == QUEUE_DUPLICATE) return FILE_IGNORED;
        const bool overlapsNeighbour = Overlap(*b);
        // cover returns only the newly covered bytes. For a 50-byte piece of which 20 positions
        // were already covered it returns 30, which is less than 50, so the line is logged; the
        // piece still counts in full toward current.
        if (cover(*b) < b->data.length || overlapsNeighbour) {
            debug_log(label, DBG_NET,
                      "PROBLEM! This packet overlaps previous packets! FILE CORRUPTION is "
                      "likely!\npkt #: %d\n",
                      static_cast<int>(b->number));
        }
        // current adds whole piece lengths, overlaps included. With total 100, pieces at [0,60)
        // and [40,80) make current 100 while 20 bytes stay uncovered, which is why Covered is
        // checked next.
        current += b->data.length;
        if (current != total) return FILE_PROGRESSED;
        if (!Covered()) {
            // The lengths add up but bytes are missing: what would be rebuilt is not the file.
            debug_log(label, DBG_NET,
                      "FILE CORRUPTION! The pieces of file id = %ld add up to %ld bytes but "
                      "leave %ld of them missing; the file is not taken.\n",
                      static_cast<long>(id), static_cast<long>(total),
                      static_cast<long>(total - coveredBytes));
            // Progressed rather than finished, so neither FileFinished nor the rebuild runs.
            return FILE_PROGRESSED;
        }
        return FILE_FINISHED;
    }
    debug_log(label, DBG_NET, "UNIMPLEMENTED packet type received: %s\n", text_of(packet).c_str());
    return FILE_IGNORED;
}

// The coverage holds one flag per announced byte; a length of 0 leaves it empty.
void ConVarFileIn::restart(std::uint32_t newId, std::uint32_t length) {
    current = 0;
    id = newId;
    total = length;
    bodies.Clear();
    covered.assign(length, false);
    coveredBytes = 0;
}

// Marks each position of the piece that is not yet covered and returns how many it marked. At
// offset 10 with 5 bytes and position 12 already covered, it marks 10, 11, 13 and 14 and returns
// 4. Positions beyond the announced length are skipped, and the end is computed in 64 bits so
// offset plus length cannot wrap.
std::uint32_t ConVarFileIn::cover(const UdpPacketFileBody& piece) {
    std::uint32_t fresh = 0;
    const std::uint64_t end = static_cast<std::uint64_t>(piece.data.dstOffset) + piece.data.length;
    for (std::uint64_t i = piece.data.dstOffset; i < end && i < covered.size(); ++i) {
        if (covered[i]) continue;
        covered[i] = true;
        ++fresh;
    }
    coveredBytes += fresh;
    return fresh;
}

bool ConVarFileIn::Overlap(const UdpPacketFileBody& p) {
    PacketStore& store = bodies.Store();
    // Only the pieces stored just before and after this number are compared; overlaps with pieces
    // farther away show up only through cover.
    const UdpPacketFileBody* prev = store.Prev(p.number);
    const UdpPacketFileBody* next = store.Next(p.number);
    // The piece with the lower offset (the new one on equal offsets) must end by the other's start.
    auto overlaps = [](const UdpPacketFileBody& fresh, const UdpPacketFileBody& other) {
        const bool freshFirst = fresh.data.dstOffset <= other.data.dstOffset;
        const UdpPacketFileBody& first = freshFirst ? fresh : other;
        const UdpPacketFileBody& second = freshFirst ? other : fresh;
        // A piece at 0 with 100 bytes overlaps one starting at 80 (100 > 80); one starting at 100
        // only touches it.
        return static_cast<std::uint64_t>(first.data.dstOffset) + first.data.length >
               second.data.dstOffset;
    };
    if (prev && overlaps(p, *prev)) {
        debug_log("ConVarFileIn::Overlap", DBG_NET,
                  "Overlapping packets (predecessor, new):\n%s\n%s\n", text_of(*prev).c_str(),
                  text_of(p).c_str());
        return true;
    }
    if (next && overlaps(p, *next)) {
        debug_log("ConVarFileIn::Overlap", DBG_NET,
                  "Overlapping packets (new, successor):\n%s\n%s\n", text_of(p).c_str(),
                  text_of(*next).c_str());
        return true;
    }
    return false;
}

// This end records the headers it sends and its acknowledgements of pieces; other bodies are not
// recorded.
void ConVarFileIn::JustSent(UdpPacket& packet) {
    if (auto* h = dynamic_cast<UdpPacketFileHeader*>(&packet)) {
        header.JustSent(*h);
    } else if (auto* b = dynamic_cast<UdpPacketFileBody*>(&packet)) {
        if (b->IsAck()) bodies.JustSent(*b);
    } else {
        debug_log("ConVarFileIn::JustSent", DBG_NET, "UNIMPLEMENTED packet type received: %s\n",
                  text_of(packet).c_str());
    }
}

void ConVarFileIn::DoChores(const NetTime& now) {
    lock();
    // Only the header queue is polled here, and the packet is recorded as sent whether or not Send
    // succeeded.
    if (UdpPacket* p = header.GetPacketToResend(now, interval)) {
        if (con) con->Send(*p, true);
        JustSent(*p);
    }
    unlock();
}

// The verbose flag is ignored; the fields are joined by the given separator.
std::string ConVarFileIn::ToString(const char* sep, bool) {
    std::string out;
    string_appendf(out, "FileIn:%sid=%ld%srole=%ld%stotal=%ld%scurrent=%ld%s", sep,
                   static_cast<long>(id), sep, static_cast<long>(role), sep,
                   static_cast<long>(total), sep, static_cast<long>(current), sep);
    return out;
}

bool ConVarFileIn::sendPacket(UdpPacket& packet, bool numbered) {
    if (numbered) number_packet(*this, packet);
    // The return value reports the send, but the packet is recorded in either case.
    const bool sent = con && con->Send(packet, true);
    JustSent(packet);
    return sent;
}

// ---- ClientVarFileIn

void ClientVarFileIn::progress(std::int32_t stage) {
    // The values are copied before they are captured, so the report carries the state at this
    // call, not the state when it is delivered.
    const std::uint32_t r = role, i = id, done = current, all = total;
    report(con, [r, i, stage, done, all](Emitter& e) { e.FileProgress(r, i, stage, done, all); });
}

void ClientVarFileIn::FileStarted() {
    progress(FILE_STAGE_STARTED);
}
void ClientVarFileIn::FileProgressed() {
    progress(FILE_STAGE_PROGRESSED);
}
void ClientVarFileIn::FileAborted() {
    progress(FILE_STAGE_ABORTED);
}

void ClientVarFileIn::FileFinished() {
    progress(FILE_STAGE_FINISHED);
    // Only a subtitles file is rebuilt into text; files of other roles are only reported.
    if (role != FILE_ROLE_SUBTITLES) return;
    std::string text;
    if (!RebuildText(text)) return;
    report(con, [text](Emitter& e) { e.SetSubtitles(text); });
}

bool ClientVarFileIn::RebuildText(std::string& out) {
    // Refuses unless the counted bytes match the total and every position is covered.
    if (current != total || !Covered()) return false;
    lock();
    PacketStore& store = bodies.Store();
    // Walks the pieces in number order from First. The text is padded with spaces up to each
    // piece's end, then the piece's bytes are written at its offset: a piece at 10 with 5 bytes
    // turns an empty text into 15 spaces and overwrites positions 10 to 14.
    for (UdpPacketFileBody* piece = store.First(); piece; piece = store.Next(piece->number)) {
        const std::size_t end =
            static_cast<std::size_t>(piece->data.dstOffset) + piece->data.length;
        if (out.size() < end) out.append(end - out.size(), ' ');
        // A piece without bytes or without a data pointer leaves its padding in place.
        if (piece->data.length && piece->data.data)
            out.replace(piece->data.dstOffset, piece->data.length,
                        reinterpret_cast<const char*>(piece->data.data), piece->data.length);
    }
    unlock();
    // The text ends at the first NUL, and everything after it is dropped.
    const std::size_t nul = out.find('\0');
    if (nul != std::string::npos) out.erase(nul);
    return true;
}

// ---- ConVarFileOut

ConVarFileOut::ConVarFileOut(ConVarConnection* connection)
    : ConVarFileEnd(connection, "ConVarFileOut") {}

NetTime ConVarFileOut::localNow() {
    auto* c = dynamic_cast<NodeCon*>(con);
    // The node's local clock when the connection is a NodeCon, otherwise UTC now.
    return c ? c->LocalNow() : utc_now();
}

bool ConVarFileOut::SendData(std::uint32_t length, const std::uint8_t* bytes) {
    const std::uint32_t low = static_cast<std::uint32_t>(time_to_ms(utc_now()) & 0xFFFFFFFF);
    // The random value is mixed with the low 32 bits of the current milliseconds, and the lowest
    // bit is set, so the id is never 0, the id that reset and an abort leave behind.
    const std::uint32_t newId = (static_cast<std::uint32_t>(std::rand()) ^ low) | 1u;
    // A file longer than maxLen is refused before anything is changed.
    if (length > maxLen) {
        debug_log("ConVarFileOut::SendData", DBG_NET,
                  "FAILED to send %ld bytes, because maxLen = %ld\n", static_cast<long>(length),
                  static_cast<long>(maxLen));
        return false;
    }
    LockGuard guard(this, "ConVarFileOut::SendData", "ConVarFileOut", this);
    // The copy comes first: without it there is nothing to send, and a header alone would
    // announce a file that never follows.
    NetChunk copy;
    copy.CopyData(length, bytes);
    // A file of 0 bytes needs no copy and goes ahead with an empty body.
    if (length > 0 && copy.length != length) {
        debug_log("ConVarFileOut::SendData", DBG_NET,
                  "FAILED to send %ld bytes: no copy of them could be made.\n",
                  static_cast<long>(length));
        return false;
    }
    // Any previous file is dropped, along with its unacknowledged pieces.
    reset();
    id = newId;
    whole.TakeFrom(copy);
    whole.dstOffset = 0;
    // unsent points into whole's buffer rather than owning a copy, and it shrinks as pieces go
    // out.
    unsent.SetBorrowed(whole.data, whole.length);
    unsent.dstOffset = 0;
    total = length;
    UdpPacketFileHeader h(id, role, static_cast<std::int32_t>(length));
    // Numbered and recorded for resending; no body goes out until the peer acknowledges this
    // header.
    sendPacket(h, true);
    return true;
}

std::int32_t ConVarFileOut::justReceived(UdpPacket& packet) {
    const char* label = "ConVarFileOut::justReceived";
    if (auto* h = dynamic_cast<UdpPacketFileHeader*>(&packet)) {
        // Headers of any other file are ignored.
        if (h->id != id) {
            debug_log(label, DBG_NET, "Expected fileId=%ld, received fileId=%ld - ignoring.\n",
                      static_cast<long>(id), static_cast<long>(h->id));
            return FILE_IGNORED;
        }
        const std::int32_t r = header.JustReceived(*h);
        if (r == QUEUE_DUPLICATE) {
            // A repeated header is acknowledged again.
            h->flags |= PACKET_FLAG_ACK;
            sendPacket(*h, false);
            return FILE_DUPLICATE;
        }
        if (r != QUEUE_NEW) return FILE_IGNORED;
        // A header that is not an acknowledgement is acknowledged; only an abort means anything to
        // this end, and it drops the outgoing file.
        if (!h->IsAck()) {
            h->flags |= PACKET_FLAG_ACK;
            sendPacket(*h, false);
            if (h->flags & PACKET_FLAG_ABORT) {
                reset();
                return FILE_ABORTED;
            }
            debug_log(label, DBG_NET, "Strange FileHeader received by OUT file: %s\n",
                      text_of(*h).c_str());
            return FILE_IGNORED;
        }
        // The acknowledgement of this end's header starts the first burst of pieces, unless it
        // acknowledges an abort.
        if (!(h->flags & PACKET_FLAG_ABORT)) sendBodies(localNow(), FILE_BURST_PIECES);
        return FILE_PROGRESSED;
    }
    if (auto* b = dynamic_cast<UdpPacketFileBody*>(&packet)) {
        if (b->id != id) {
            debug_log(label, DBG_NET, "WRONG file id. Wanted: %ld, received: %s\n",
                      static_cast<long>(id), text_of(*b).c_str());
            return FILE_IGNORED;
        }
        if (!b->IsAck()) {
            debug_log(label, DBG_NET, "Ignoring a received non-ACK body packet: %s\n",
                      text_of(*b).c_str());
            return FILE_IGNORED;
        }
        // Each acknowledged piece counts once: only a new result from the queue adds its bytes.
        if (bodies.JustReceived(*b) != QUEUE_NEW) return FILE_IGNORED;
        acked += b->data.length;
        // With total 2500 acknowledged as 1000, 1000 and 500 bytes, the third acknowledgement
        // finishes the file and frees its buffer.
        if (acked == total) {
            clearData();
            return FILE_FINISHED;
        }
        // After the first burst, each new acknowledgement lets one more piece out.
        sendBodies(localNow(), 1);
        return FILE_PROGRESSED;
    }
    debug_log(label, DBG_NET, "UNIMPLEMENTED packet type received: %s\n", text_of(packet).c_str());
    return FILE_IGNORED;
}

void ConVarFileOut::justSent(UdpPacket& packet) {
    if (auto* h = dynamic_cast<UdpPacketFileHeader*>(&packet)) {
        header.JustSent(*h);
    } else if (auto* b = dynamic_cast<UdpPacketFileBody*>(&packet)) {
        // Only this end's own pieces are recorded for resending; acknowledgements it echoes are
        // not.
        if (!b->IsAck()) bodies.JustSent(*b);
    } else {
        debug_log("ConVarFileOut::justSent", DBG_NET, "UNIMPLEMENTED packet type received: %s\n",
                  text_of(packet).c_str());
    }
}

bool ConVarFileOut::sendPacket(UdpPacket& packet, bool numbered) {
    if (numbered) number_packet(*this, packet);
    // Recorded even when it did not go out, so that the resends retry it.
    const bool sent = con && con->Send(packet, true);
    justSent(packet);
    return sent;
}

// Zeroes the counters and the id and empties the queue store and both buffers; unsent is cleared
// before whole, whose buffer it points into.
void ConVarFileOut::reset() {
    acked = 0;
    total = 0;
    id = 0;
    bodies.Clear();
    unsent.Clear();
    whole.Clear();
}

void ConVarFileOut::clearData() {
    // The buffer is kept while bytes are still unsent.
    if (unsent.length > 0) {
        debug_log("ConVarFileOut::clearData", DBG_NET,
                  "PROBLEM! cannot clear data with %ld unsent bytes!\n",
                  static_cast<long>(unsent.length));
        return;
    }
    unsent.Clear();
    whole.Clear();
}

void ConVarFileOut::sendBodies(const NetTime& start, int count) {
    // The burst is limited to an eighth of the resend interval: with an interval of 1000 that is
    // 125 ms.
    sendPieces(start, count, interval / 8);
}

void ConVarFileOut::sendPieces(const NetTime& start, int count, std::int64_t limit) {
    // A negative count means no limit on the number of pieces; a negative time limit means no
    // limit on time.
    if (count < 0) count = 0x7FFFFFFF;
    std::int64_t elapsed = 0;
    // elapsed starts at 0, so with a positive limit at least one piece goes out when bytes remain.
    while (unsent.length > 0 && count > 0 && (limit < 0 || elapsed < limit)) {
        sendNextBody();
        --count;
        elapsed = ms_between(localNow(), start);
    }
}

bool ConVarFileOut::sendNextBody() {
    if (unsent.length == 0 || !unsent.data) return false;
    // Each piece holds at most FILE_PIECE_BYTES, so the last one may be shorter, and it takes the
    // offset that unsent carries.
    const std::uint32_t n = std::min(unsent.length, FILE_PIECE_BYTES);
    NetChunk piece;
    piece.SetBorrowed(unsent.data, n);
    piece.dstOffset = unsent.dstOffset;
    UdpPacketFileBody body(id, &piece);
    sendPacket(body, true);
    // The bytes are trimmed whether or not the send succeeded; the recorded piece is resent from
    // the queue.
    unsent.TrimStart(n);
    return true;
}

void ConVarFileOut::DoChores(const NetTime& now) {
    LockGuard guard(this, "ConVarFileOut::DoChores", "ConVarFileOut", this);
    // Under the lock: first a due header, then at most FILE_RESEND_PIECES due pieces, then a new
    // burst of unsent ones.
    if (UdpPacket* p = header.GetPacketToResend(now, interval)) {
        if (con) con->Send(*p, true);
        justSent(*p);
    }
    for (int i = 0; i < FILE_RESEND_PIECES; ++i) {
        UdpPacket* p = bodies.GetPacketToResend(now, interval);
        if (!p) break;
        if (con) con->Send(*p, true);
        justSent(*p);
    }
    sendBodies(localNow(), FILE_BURST_PIECES);
}

std::string ConVarFileOut::ToString(const char* sep, bool) {
    std::string out;
    string_appendf(out, "FileOut:%sid=%ld%srole=%ld%stotal=%ld%sacked=%ld%s", sep,
                   static_cast<long>(id), sep, static_cast<long>(role), sep,
                   static_cast<long>(total), sep, static_cast<long>(acked), sep);
    return out;
}

// ---- ClientVarFileOut

void ClientVarFileOut::progress(std::int32_t stage) {
    // Here the done count is the acknowledged bytes, not the bytes sent.
    const std::uint32_t r = role, i = id, done = acked, all = total;
    report(con, [r, i, stage, done, all](Emitter& e) { e.FileProgress(r, i, stage, done, all); });
}

void ClientVarFileOut::FileFinished() {
    progress(FILE_STAGE_FINISHED);
}
void ClientVarFileOut::FileStarted() {
    progress(FILE_STAGE_STARTED);
}
void ClientVarFileOut::FileProgressed() {
    progress(FILE_STAGE_PROGRESSED);
}
void ClientVarFileOut::FileAborted() {
    progress(FILE_STAGE_ABORTED);
}

// ---- ConVarFile

void ConVarFile::DoChores(const NetTime& now) {
    // Each end present runs its own chores independently.
    if (in) in->DoChores(now);
    if (out) out->DoChores(now);
}

void ConVarFile::ReceiveHeader(UdpPacketFileHeader& p) {
    // A header goes to the outgoing end only when it names that end's file; every other header
    // goes to the incoming end, which checks role and id itself.
    if (out && out->id == p.id) {
        out->Receive(p);
    } else if (in) {
        in->Receive(p);
    } else {
        debug_log("ConVarFile::ReceiveHeader", DBG_NET,
                  "NO IDEA what to do with this file header:\n%s\n", text_of(p).c_str());
    }
}

void ConVarFile::ReceiveBody(UdpPacketFileBody& p) {
    // A body needs a matching id on one of the two ends, and the outgoing end is checked first.
    if (out && out->id == p.id) {
        out->Receive(p);
    } else if (in && in->id == p.id) {
        in->Receive(p);
    } else {
        debug_log("ConVarFile::ReceiveBody", DBG_NET,
                  "NO IDEA what to do with this file body packet:\n%s\n", text_of(p).c_str());
    }
}
