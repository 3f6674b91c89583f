/*
 * Renders two stereo tracks from tables of chords and notes. Each track lays its bass, chords,
 * tune and drums onto a Mix one note at a time, with positions given in beats. Mix.add puts a note
 * into the left and right buffers and, when asked, into the mono echo and room sends; Mix.finish
 * runs the sends through the effects, sums everything and sets the peak. All notes therefore have
 * to be added before finish is called. The looping track and the one played once share this path
 * and differ in how Mix treats the end.
 */
#include "music.hpp"

#include "instruments.hpp"

#include <array>
#include <cmath>
#include <vector>

namespace synth::music {
namespace {

using namespace instruments;

// About 0.708 of full scale as a factor; both tracks are normalised to it.
constexpr double peakDecibels = -3.0;

struct Note {
    double beat;   // from the start of its bar
    double length; // in beats
    // An absolute MIDI number in the melody tables, but semitones above the chord's root in the
    // bass patterns.
    int midi;
};

struct Chord {
    double beat;   // from the start of the piece
    double length; // in beats
    int root;      // bass note, MIDI
    bool minor;
};

// How much of a note goes to the echo and to the room.
struct Send {
    double echo = 0.0;
    double room = 0.0;
};

// A stereo mix with two effect sends. In a looping mix everything that rings past the end comes
// back in at the start; a mix that plays once may start its first beat `leadIn` seconds late.
class Mix {
public:
    Mix(std::size_t frames, double samplesPerBeat, bool loop, double leadIn = 0.0)
        : m_left(frames), m_right(frames), m_echoSend(frames), m_roomSend(frames),
          m_samplesPerBeat(samplesPerBeat), m_leadIn(samplesFor(leadIn)), m_loop(loop) {}

    // pan from -1 (left) to 1 (right), equal power.
    void add(const Signal& note, double beat, double gain, double pan, Send send = {}) {
        // Beat 1.5 at 21000 samples a beat starts 31500 frames after the lead-in. A position
        // before frame 0 would wrap to a huge unsigned offset.
        const auto start = m_leadIn + static_cast<std::size_t>(std::llround(beat * m_samplesPerBeat));
        // Maps pan to an angle from 0 to a quarter turn, so the squares of the two gains add up to
        // one: pan 0 gives about 0.707 on each side.
        const double angle = (pan + 1.0) * pi / 4.0;
        mixInto(m_left, note, start, gain * std::cos(angle), m_loop);
        mixInto(m_right, note, start, gain * std::sin(angle), m_loop);
        // The sends take the note's gain but not its pan.
        if (send.echo > 0.0) mixInto(m_echoSend, note, start, gain * send.echo, m_loop);
        if (send.room > 0.0) mixInto(m_roomSend, note, start, gain * send.room, m_loop);
    }

    // Adds the returns of a ping-pong echo of `delayBeats` and of a small room, then finishes.
    Sound finish(double delayBeats, double echoFeedback, double roomLevel) {
        const std::size_t frames = m_left.size();
        DelayLine toLeft(static_cast<std::size_t>(std::llround(delayBeats * m_samplesPerBeat)));
        DelayLine toRight(static_cast<std::size_t>(std::llround(delayBeats * m_samplesPerBeat)));
        OnePoleLowPass darkenLeft(3500.0), darkenRight(3500.0);
        Room roomLeft(1.0, 0.78, 3000.0), roomRight(1.07, 0.78, 3000.0);
        // Working on copies leaves the dry mix as the notes built it.
        Signal left = m_left, right = m_right;
        // Advances both effects by one frame. The send enters the left line and each line feeds
        // the other, so a hit comes back left after one delay and right after two. With 0.75 beats
        // and feedback 0.4, leaving the low-pass filters aside, that is 0.4 of the send at 0.75
        // beats, 0.16 at 1.5 and 0.064 at 2.25.
        const auto step = [&](std::size_t i, bool keep) {
            const double echoLeft = echoFeedback * darkenLeft.process(toLeft.read());
            const double echoRight = echoFeedback * darkenRight.process(toRight.read());
            toLeft.write(m_echoSend[i] + echoRight);
            toRight.write(echoLeft);
            const double wetLeft = roomLevel * roomLeft.process(m_roomSend[i]);
            const double wetRight = roomLevel * roomRight.process(m_roomSend[i]);
            if (keep) {
                left[i] += static_cast<float>(echoLeft + wetLeft);
                right[i] += static_cast<float>(echoRight + wetRight);
            }
        };
        // A loop runs the effects over itself twice and keeps the second pass, whose state at the
        // start is the one the end leaves behind.
        if (m_loop)
            for (std::size_t i = 0; i < frames; ++i)
                step(i, false);
        // For a mix that plays once this is the only pass, so the effects start fresh and echoes
        // due after the last frame are not rendered.
        for (std::size_t i = 0; i < frames; ++i)
            step(i, true);
        Sound sound = stereoSound(left, right);
        normalise(sound, peakDecibels);
        return sound;
    }

private:
    // All four have the same length, so one index means the same moment in each.
    Signal m_left, m_right, m_echoSend, m_roomSend;
    double m_samplesPerBeat;
    std::size_t m_leadIn;
    bool m_loop;
};

// Moves each chord tone into the octave that starts at `lowest`, keeping the order root, third,
// fifth even when the pitches are not ascending. C major (root 36) above 55 gives 60, 64, 55; A
// minor (root 45) gives 57, 60, 64. Keeping to one octave makes the voices move little between
// chords.
std::array<int, 3> triad(const Chord& chord, int lowest) {
    const std::array<int, 3> intervals{0, chord.minor ? 3 : 4, 7};
    std::array<int, 3> notes{};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const int pitchClass = (chord.root + intervals[i]) % 12;
        // The remainder of a negative number is negative in C++, so 12 is added and the remainder
        // taken again to land in 0 to 11.
        notes[i] = lowest + ((pitchClass - lowest) % 12 + 12) % 12;
    }
    return notes;
}

} // namespace

// The chord list covers 64 beats, the same as sixteen bars of four, and 21000 samples a beat makes
// the loop exactly 1344000 frames with no rounding at the seam.
Sound shopTune() {
    constexpr int bars = 16;
    constexpr double samplesPerBeat = 21000.0; // 126 beats a minute at 44.1 kHz
    constexpr double beatSeconds = samplesPerBeat / sampleRate;
    constexpr auto frames = static_cast<std::size_t>(bars * 4 * samplesPerBeat);
    Mix mix(frames, samplesPerBeat, true);
    Random random(0x5D0B);

    constexpr int C = 36, D = 38, E = 40, F = 41, G = 43, A = 45;
    const std::vector<Chord> chords{
        {0, 4, C, false},  {4, 4, A, true},  {8, 4, F, false},  {12, 4, G, false}, {16, 4, C, false},
        {20, 4, A, true},  {24, 2, D, true}, {26, 2, G, false}, {28, 4, C, false}, {32, 4, F, false},
        {36, 4, G, false}, {40, 4, E, true}, {44, 4, A, true},  {48, 4, F, false}, {52, 4, G, false},
        {56, 4, C, false}, {60, 4, G, false}};

    // The two-beat chords in the seventh bar take the shorter bass pattern, whose notes end before
    // beat 2. The stab loop follows the chord's length too: four stabs for four beats, two for
    // two.
    for (const Chord& chord : chords) {
        // Bass: bouncing root, fifth and octave.
        const std::vector<Note> pattern =
            chord.length >= 4
                ? std::vector<Note>{{0, 0.9, 0}, {1.5, 0.45, 0}, {2, 0.9, 7}, {3, 0.45, 12}, {3.5, 0.45, 7}}
                : std::vector<Note>{{0, 0.9, 0}, {1, 0.45, 12}, {1.5, 0.45, 7}};
        for (const Note& note : pattern)
            mix.add(pluckBass(midiToHz(chord.root + note.midi), note.length * beatSeconds),
                    chord.beat + note.beat, note.beat == 0 ? 0.55 : 0.45, 0.0);
        // Offbeat piano stabs.
        for (double beat = 0.5; beat < chord.length; beat += 1.0)
            for (int midi : triad(chord, 55))
                mix.add(electricPiano(midiToHz(midi), 0.3 * beatSeconds), chord.beat + beat, 0.13, -0.3,
                        {0, 0.25});
    }

    const std::vector<Note> barOne{{0, .5, 67},   {.5, .5, 72}, {1, .5, 76},
                                   {1.5, .5, 79}, {2, 1, 76},   {3, 1, 72}};
    const std::vector<Note> barTwo{{0, .5, 69},   {.5, .5, 72}, {1, .5, 76},
                                   {1.5, .5, 81}, {2, 1, 79},   {3, 1, 76}};
    const std::vector<Note> barFour{{0, 1, 79}, {1, .5, 77}, {1.5, .5, 76}, {2, 1, 74}, {3, 1, 71}};
    // One entry a bar, with beats counted from the start of that bar. An entry left out at the end
    // would still compile and give a silent bar.
    const std::array<std::vector<Note>, bars> melody{{
        barOne,
        barTwo,
        {{0, 1, 77}, {1, .5, 76}, {1.5, .5, 77}, {2, 1, 81}, {3, 1, 77}},
        barFour,
        barOne,
        barTwo,
        {{0, .5, 77},
         {.5, .5, 76},
         {1, .5, 74},
         {1.5, .5, 77},
         {2, .5, 79},
         {2.5, .5, 77},
         {3, .5, 76},
         {3.5, .5, 74}},
        {{0, 2, 72}, {3, .5, 76}, {3.5, .5, 79}},
        {{0, 1, 81}, {1, .5, 81}, {1.5, .5, 79}, {2, 1, 77}, {3, 1, 72}},
        {{0, 1, 79}, {1, .5, 79}, {1.5, .5, 77}, {2, 1, 74}, {3, 1, 71}},
        {{0, 1, 83}, {1, .5, 81}, {1.5, .5, 79}, {2, 1, 76}, {3, 1, 79}},
        {{0, 1, 81}, {1, .5, 79}, {1.5, .5, 76}, {2, 2, 72}},
        {{0, .5, 77}, {.5, .5, 81}, {1, .5, 84}, {1.5, .5, 81}, {2, 1, 77}, {3, 1, 81}},
        {{0, .5, 79}, {.5, .5, 83}, {1, .5, 86}, {1.5, .5, 83}, {2, 1, 79}, {3, 1, 83}},
        {{0, 1, 84}, {1, .5, 79}, {1.5, .5, 76}, {2, 2, 72}},
        {{0, .5, 74}, {.5, .5, 76}, {1, .5, 77}, {1.5, .5, 79}, {2, 1, 77}, {3, 1, 74}},
    }};
    for (int bar = 0; bar < bars; ++bar) {
        // The second half adds a quiet glockenspiel an octave above the melody, as doubling the
        // frequency raises it by twelve semitones.
        const bool chorus = bar >= 8;
        for (const Note& note : melody[static_cast<std::size_t>(bar)]) {
            const double beat = 4.0 * bar + note.beat;
            // Notes on a whole beat are louder than those between. The exact comparison holds
            // because the tables use halves, which a double stores exactly.
            const double accent = std::fmod(note.beat, 1.0) == 0.0 ? 1.0 : 0.85;
            const double hz = midiToHz(note.midi);
            mix.add(mallet(hz, note.length * beatSeconds * 0.9, 0.35), beat, 0.45 * accent, 0.2, {0.25, 0.2});
            if (chorus) mix.add(glockenspiel(2.0 * hz, 0.3), beat, 0.1 * accent, 0.3, {0.3, 0.2});
        }
    }

    for (int bar = 0; bar < bars; ++bar) {
        const double start = 4.0 * bar;
        const bool lastBar = bar == bars - 1;
        const bool turnaround = bar % 4 == 3;
        std::vector<double> kicks{0, 2};
        if (bar % 2 == 1) kicks.push_back(2.5);
        // The last bar drops this pickup kick, as the snare roll fills the same spot.
        if (turnaround && !lastBar) kicks.push_back(3.5);
        for (double beat : kicks)
            mix.add(kick(), start + beat, 0.9, 0.0);
        for (double beat : {1.0, 3.0})
            mix.add(snare(random), start + beat, 0.5, 0.05, {0, 0.15});
        // Three snares at beats 3.25, 3.5 and 3.75 grow from 0.25 to 0.45 and lead back into the
        // first beat of the loop.
        if (lastBar) {
            const std::array<double, 3> roll{0.25, 0.35, 0.45};
            for (std::size_t i = 0; i < roll.size(); ++i)
                mix.add(snare(random), start + 3.25 + 0.25 * static_cast<double>(i), roll[i], 0.05,
                        {0, 0.15});
        }
        for (int eighth = 0; eighth < 8; ++eighth) {
            const bool offbeat = eighth % 2 == 1;
            // Every fourth bar ends on a longer hi-hat, in place of the short offbeat one.
            const bool open = turnaround && eighth == 7;
            mix.add(hiHat(random, open ? 0.12 : 0.03), start + 0.5 * eighth,
                    open ? 0.18 : (offbeat ? 0.22 : 0.12), 0.35, {0, 0.05});
        }
        for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
            mix.add(shaker(random), start + 0.25 * sixteenth, sixteenth % 2 == 1 ? 0.09 : 0.06, -0.4);
        // Falls on the first and ninth bars, where the loop and the glockenspiel part begin.
        if (bar % 8 == 0) mix.add(cymbal(random, 0.5), start, 0.18, -0.1, {0, 0.1});
    }
    return mix.finish(0.75, 0.4, 0.35);
}

// Eight beats of 0.4 s take 3.2 s. The closing chord enters at beat 6, about 2.41 s in with the
// lead-in, and has the remaining 1.19 s to ring.
Sound bonusJingle() {
    constexpr double samplesPerBeat = 17640.0; // 150 beats a minute at 44.1 kHz
    constexpr double beatSeconds = samplesPerBeat / sampleRate;
    Mix mix(samplesFor(3.6), samplesPerBeat, false, 0.01);
    Random random(0xB0105);

    constexpr int D = 38, G = 43, A = 45;
    const std::array<Chord, 4> chords{
        {{0, 2, D, false}, {2, 2, G, false}, {4, 2, A, false}, {6, 2, D, false}}};
    for (const Chord& chord : chords) {
        const bool closing = chord.beat >= 6;
        // With the lowest note two octaves above the root, the tones come out ascending: D gives
        // 62, 66, 69.
        const std::array<int, 3> tones = triad(chord, chord.root + 24);
        if (!closing) {
            // Rolling arpeggio in sixteenths, up two octaves and back.
            const std::array<int, 8> shape{tones[0],      tones[1],      tones[2], tones[0] + 12,
                                           tones[1] + 12, tones[0] + 12, tones[2], tones[1]};
            // Eight sixteenths fill the chord's two beats, with accents on the beats. D plays 62,
            // 66, 69, 74, 78, 74, 69, 66.
            for (std::size_t i = 0; i < shape.size(); ++i)
                mix.add(mallet(midiToHz(shape[i]), 0.2 * beatSeconds, 0.25),
                        chord.beat + 0.25 * static_cast<double>(i), i % 4 == 0 ? 0.5 : 0.4, 0.15,
                        {0.2, 0.15});
            for (double beat : {0.0, 1.0})
                mix.add(glockenspiel(midiToHz(tones[0] + 24), 0.4), chord.beat + beat, 0.15, 0.3, {0.3, 0.2});
            for (double beat = 0.5; beat < chord.length; beat += 1.0)
                for (int midi : triad(chord, 57))
                    mix.add(electricPiano(midiToHz(midi), 0.3 * beatSeconds), chord.beat + beat, 0.12, -0.3,
                            {0, 0.2});
            // Eighth notes alternate between the root on the beat and its octave off it.
            for (double beat = 0.0; beat < chord.length; beat += 0.5)
                mix.add(pluckBass(midiToHz(chord.root + (std::fmod(beat, 1.0) == 0.0 ? 0 : 12)),
                                  0.4 * beatSeconds),
                        chord.beat + beat, 0.5, 0.0);
        } else {
            for (int midi : {tones[0], tones[1], tones[2], tones[0] + 12}) {
                mix.add(mallet(midiToHz(midi), 1.5 * beatSeconds, 0.5), chord.beat, 0.35, 0.1, {0.1, 0.25});
                mix.add(brass(midiToHz(midi), 1.0 * beatSeconds), chord.beat, 0.2, -0.15, {0, 0.25});
            }
            mix.add(glockenspiel(midiToHz(tones[0] + 24), 0.5), chord.beat, 0.2, 0.3, {0.2, 0.2});
            mix.add(pluckBass(midiToHz(chord.root), 1.5 * beatSeconds), chord.beat, 0.6, 0.0);
            mix.add(cymbal(random, 0.4), chord.beat, 0.2, -0.1, {0, 0.1});
        }
    }
    for (double beat : {0.0, 2.0, 4.0, 6.0})
        mix.add(kick(), beat, 0.8, 0.0);
    // The two softer hits after beat 5 lead into the closing chord, where the hi-hat has stopped.
    for (double beat : {1.0, 3.0, 5.0, 5.5, 5.75})
        mix.add(snare(random), beat, beat > 5.0 ? 0.35 : 0.45, 0.05, {0, 0.15});
    for (double beat = 0.0; beat < 6.0; beat += 0.5)
        mix.add(hiHat(random, 0.03), beat + 0.0, std::fmod(beat, 1.0) == 0.0 ? 0.12 : 0.2, 0.35);
    Sound sound = mix.finish(0.75, 0.3, 0.35);
    fadeEdges(sound, 0.005, 0.3);
    // The fades can lower the loudest sample, so the peak that finish set is restored after them.
    normalise(sound, peakDecibels);
    return sound;
}

} // namespace synth::music
