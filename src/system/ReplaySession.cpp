/*
 * Drives one Replay through a run in one of three modes. Recording writes the header at
 * startRecording, one line per event in record, and the end line in finish. Playing loads a whole
 * checked file in startPlaying, then feed hands its entries to System::handleEvent as frames pass.
 * A failed write ends recording by switching the mode to Off. m_count counts the events written or
 * fed, for the summary finish logs.
 */
#include "system/ReplaySession.h"

#include "system/System.h"
#include "utils/Logger.h"

#include <cerrno>
#include <cstring>

namespace {

const Logger log("replay");

} // namespace

bool ReplaySession::startRecording(const std::string& path, const Replay& settings, std::string& error) {
    // Truncating replaces any earlier recording at this path.
    m_file.open(path, std::ios::binary | std::ios::trunc);
    if (!m_file) {
        error = "cannot write the record file '" + path + "': " + std::strerror(errno);
        return false;
    }
    // Only the settings are kept: events go to the file as they happen, so the entries and end
    // frame are cleared.
    m_replay = settings;
    m_replay.entries.clear();
    m_replay.endFrame = 0;
    m_path = path;
    // The mode is set before the header is written because write sets it back to Off on failure;
    // set after, a failed start would still leave the session recording.
    m_mode = Mode::Recording;
    if (!write(m_replay.headerText())) {
        error = "cannot write the record file '" + path + "'";
        return false;
    }
    return true;
}

bool ReplaySession::startPlaying(const std::string& path, std::string& error) {
    // On failure the mode stays as it was, so the session does not play.
    if (!m_replay.load(path, error)) return false;
    m_path = path;
    m_mode = Mode::Playing;
    m_next = 0;
    return true;
}

void ReplaySession::logStart() const {
    if (recording())
        log.info("Recording input to '%s' (seed %u, step %d ms)\n", m_path.c_str(), m_replay.seed, m_replay.step);
    else if (playing())
        log.info("Replaying '%s': %zu events over %d frames (seed %u, step %d ms)\n", m_path.c_str(),
                 m_replay.entries.size(), m_replay.endFrame, m_replay.seed, m_replay.step);
}

bool ReplaySession::acceptsLive(const platform::Event& event) const {
    // Close still passes during playback so the player can end a replay early.
    return !playing() || event.type == platform::Event::Type::Close;
}

bool ReplaySession::write(const std::string& text) {
    // Flushed line by line, so a run that ends abnormally keeps what it did.
    m_file << text << std::flush;
    if (m_file) return true;
    log.error("Recording to '%s' failed; the rest of the run is not recorded\n", m_path.c_str());
    // After this, record and finish do nothing for the file, and finish logs no summary.
    m_file.close();
    m_mode = Mode::Off;
    return false;
}

void ReplaySession::record(int frame, const platform::Event& event) {
    if (!recording()) return;
    // Only lines actually written are counted.
    if (write(Replay::eventLine(frame, event))) ++m_count;
}

void ReplaySession::feed(int frame, System& system) {
    if (!playing()) return;
    const auto& entries = m_replay.entries;
    // Entries at frames 0, 0 and 3 are fed as two on feed(0), none on feed(1) or feed(2), and the
    // third on feed(3). Entries left once a quit is requested are never fed.
    while (m_next < entries.size() && entries[m_next].frame <= frame && !system.quitRequested()) {
        system.handleEvent(entries[m_next].event);
        ++m_next;
        ++m_count;
    }
}

void ReplaySession::finish(int frames) {
    if (recording()) {
        // The summary is logged only when the end line was written; the file is closed either way.
        if (write(Replay::endLine(frames)))
            log.info("Recorded %d events over %d frames to '%s'\n", m_count, frames, m_path.c_str());
        m_file.close();
        m_mode = Mode::Off;
    } else if (playing()) {
        log.info("Replay of '%s' ended after %d frames with %d of %zu events\n", m_path.c_str(), frames, m_count,
                 m_replay.entries.size());
    }
}
