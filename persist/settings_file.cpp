// The sound and vibration settings and the disk room of downloaded packs: a small file of their
// own beside the save, read once at start and written whole (atomically) at every change.
// Outside bytes like the save: a value that is missing or of the wrong kind gives its default, a
// volume out of range is held to 0..100, the pack storage to 1..MAX_PACK_STORAGE_MIB, and a
// file that cannot be read leaves every default in place.

#include <algorithm>

#include "platform/io/files.hpp"
#include "scripts/main.hpp"

namespace marbleton {

void Main::_load_settings() {
    const auto text = mb::read_file_text(platform_.files().resolve(SETTINGS_PATH));
    if (!text) return;
    const auto parsed = mb::parse_json(*text);
    if (!parsed || !parsed->is_object()) return;
    sound_volume = std::clamp(mb::json_int(*parsed, "volume", DEFAULT_SOUND_VOLUME), 0, 100);
    sound_muted = mb::json_bool(*parsed, "muted", false);
    haptics_enabled = mb::json_bool(*parsed, "haptics", true);
    pack_storage_mib =
        std::clamp(mb::json_int(*parsed, "pack_storage_mib", DEFAULT_PACK_STORAGE_MIB), 1,
                   MAX_PACK_STORAGE_MIB);
}

void Main::_save_settings() {
    const mb::Json data = {{"haptics", haptics_enabled},
                           {"muted", sound_muted},
                           {"pack_storage_mib", pack_storage_mib},
                           {"volume", sound_volume}};
    mb::replace_file_atomic(platform_.files().resolve(SETTINGS_PATH), mb::to_file_text(data));
}

}  // namespace marbleton
