// What the controller asks of the network controller. The default stands for "not connected".
// GUI thread only.
#pragma once

class SubtitleDoc;

class NetworkPart {
public:
    virtual ~NetworkPart() = default;
    // The shown subtitle's display text and index (-1 free text, -2 blank).
    virtual void send_subtitle(const char* /*text*/, int /*index*/) {}
    // Offers the current document to the server.
    virtual void upload_subtitles(const SubtitleDoc& /*doc*/) {}
    // The permission bits of this operator (all, 15, while not connected).
    virtual unsigned permissions() const { return 15; }
};
