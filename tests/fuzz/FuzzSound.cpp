// Sound clips (WAV and OGG headers) through the clip loader: a refused file is one line.
#include <string>

#include "FuzzDriver.h"
#include "engine/audio/AudioClip.h"

const char* const fuzz::HarnessName = "sound";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The same bytes as both kinds: the extension picks nothing, the header decides.
    bool refused = false;
    for (const char* name : {"/Fuzz.wav", "/Fuzz.ogg"}) {
        const std::string file = fuzz::ScratchFolder() + name;
        fuzz::WriteFile(file, data, size);
        fuzz::LogWatch log;
        auto clip = engine::AudioClip::LoadFile(file, "Audios/Fuzz");
        if (!clip) {
            if (log.Errors() + log.Warnings() != 1)
                fuzz::Fail("a refused clip logged " +
                           std::to_string(log.Errors() + log.Warnings()) + " lines, not one");
            refused = true;
        } else if (!(clip->Length() >= 0.0) || clip->SampleRate() <= 0 || clip->Channels() <= 0) {
            fuzz::Fail("a clip was accepted with length " + std::to_string(clip->Length()) +
                       ", rate " + std::to_string(clip->SampleRate()) + ", channels " +
                       std::to_string(clip->Channels()));
        }
    }
    fuzz::Note(refused);
    return 0;
}
