#pragma once
// Main: the one game controller. It owns every piece of game state, every scene object and
// every control, and is reached only through its four entry points (start, end of the first
// frame, frame, unhandled input) and the handlers its controls call.
//
// Each block below lists the fields and operations of one feature and names the file that
// implements them. Records are plain structs; permanent scene objects and controls are kept
// as raw pointers (they live as long as the game), visuals that come and go as Handles.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/catalogue.hpp"
#include "online/ql_pack_unpack.hpp"
#include "platform/app/platform.hpp"
#include "platform/io/file_replacer.hpp"
#include "platform/io/json_file.hpp"
#include "platform/io/picture_cache.hpp"
#include "platform/net/http_client.hpp"
#include "platform/scene/scene_objects.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/style_box.hpp"
#include "platform/vault/vault_thread.hpp"
#include "ui/game_sounds.hpp"

namespace marbleton {

struct QlReadAnswer;  // online/ql_answer.hpp

struct ModelBounds {
    int min_x = 0;
    int min_y = 0;
    int max_x = 1;
    int max_y = 1;
};

// The scene object of one brick: its root (position, turn, pop-in scale), its body and the
// body's own material. Gone once the root has been removed from the scene.
struct BrickVisual {
    mb::Handle<mb::Node3D> root;
    mb::Handle<mb::MeshInstance3D> body;
    mb::MaterialPtr material;
    bool ghost = false;
    // Holds a freshly made visual until it joins the scene, which then owns it.
    std::shared_ptr<mb::Node3D> unattached;

    bool present() const;  // still in the scene, not queued for removal
};

struct GhostEntry {
    BrickDef data;     // a copy: the level's model is replaced when the showroom opens
    BrickVisual node;  // empty once placed
    bool placed = false;
    int order_index = 0;
};
using GhostRef = std::shared_ptr<GhostEntry>;

struct UndoEntry {
    GhostRef ghost;  // the very entry of the step's ghost list
    BrickDef brick;
    BrickVisual solid;
    int step = 0;
};

struct ImagePack {
    std::string id;
    std::string title;
    std::string folder;  // prefixed: res://... or user://...
    bool active = false;
    std::vector<std::string> image_paths;  // sorted, no duplicates
};

struct TrayItem {
    std::string type;
    std::string color;
    std::string key;
    bool correct = false;
    int count = 1;
};

inline const std::vector<std::string> DIFFICULTY_OPTIONS = {"easy", "medium", "hard", "expert"};
// Showroom environments: id and label, in the order the Settings screen lists them.
inline const std::vector<std::pair<std::string, std::string>> SHOWROOM_ENVIRONMENTS = {
    {"shelf", "Brick Shelf"}, {"museum", "Mini Museum"}, {"playroom", "Playroom Table"}};
inline constexpr const char* SAVE_PATH = "user://marbleton_save.json";
// The sound and vibration settings, in a file of their own so the save keeps its ten keys.
inline constexpr const char* SETTINGS_PATH = "user://marbleton_settings.json";
inline constexpr int DEFAULT_SOUND_VOLUME = 80;  // percent
inline constexpr int SOUND_VOLUME_STEP = 10;
// What downloaded packs (their kept archives and unpacked folders together) may take on disk,
// unless the settings file says otherwise ("pack_storage_mib").
inline constexpr int DEFAULT_PACK_STORAGE_MIB = 2048;
inline constexpr int MAX_PACK_STORAGE_MIB = 1 << 20;
// Level numbers stay in 1..MAX_LEVEL wherever they come from, so that every step of level
// arithmetic (the next level, the highest level reached, the model cycle) stays far inside int.
// A level a minute without a break would take two years to get there.
inline constexpr int MAX_LEVEL = 1'000'000;
// Saved lists keep their elements as read: a player's file written back loses nothing, even an
// element that is not text (which no game feature then uses).
using SavedList = std::vector<mb::Json>;
inline constexpr const char* QL_DOWNLOADED_PACK_DIR = "user://server_packs";
inline constexpr const char* QL_APP_LABEL = "Marbleton";
inline constexpr const char* QL_APP_SLUG = "marbleton";
inline constexpr const char* QL_ACCOUNT_PATH = "user://quillory_account.json";
inline constexpr const char* QL_DEVICE_PATH = "user://quillory_device_id.txt";
inline constexpr const char* QL_DOWNLOADS_DIR = "user://downloads";
// The service's base URL and an extra certificate authority to trust besides the system's
// (the local service's own; empty for a packaged build). Both are set at build time.
#ifndef QL_API_BASE
#define QL_API_BASE "https://127.0.0.1:47815/quillory/api/v1"
#endif
#ifndef QL_EXTRA_CA_FILE
#define QL_EXTRA_CA_FILE ""
#endif

struct LoadedCloudSave;
struct ProgressMark;

class Main {
  public:
    explicit Main(mb::Platform& platform);
    mb::Platform& platform() { return platform_; }

    // ---- controller and input routing (scripts/main_loop.cpp) ----------------------------
    void on_start();
    void _finish_startup();
    void on_frame(float delta);
    void on_input(const mb::InputEvent& event);
    bool _is_ui_blocking(glm::vec2 screen_pos) const;
    // Desktop keys (scripts/desktop_keys.cpp): F11 and Alt+Enter toggle fullscreen, Esc backs
    // out of the preview, then the open menu, then the showroom. True when the key was one.
    bool _handle_desktop_key(const mb::KeyEvent& key);
    bool _begin_build_action();
    void _end_build_action();
    void _unlock_build_action();
    bool build_action_locked = false;

    // ---- brick grid (core/brick_grid.cpp) ------------------------------------------------
    static std::pair<int, int> _brick_type_size(const std::string& brick_type, int rot);
    static float _brick_height_for_type(const std::string& brick_type);
    glm::vec3 _brick_world_pos(int gx, int gy, int gz, const std::string& brick_type = "1x1",
                               int rot = 0) const;
    static ModelBounds _compute_model_bounds(const ModelDef& model);
    static glm::vec3 _center_model_offset(const ModelBounds& bounds);
    static int _count_model_bricks(const ModelDef& model);
    static std::string _tray_key(const std::string& brick_type, const std::string& color_name);

    // ---- progress (core/level_flow.cpp; saved by persist/) -------------------------------
    int current_level = 1;
    int highest_level = 1;
    SavedList completed_level_ids;  // entries compared as whole numbers
    SavedList completed_models;

    // ---- level state and step flow (core/level_flow.cpp, core/level_navigation.cpp) ------
    bool level_completed = false;
    ModelDef current_model;
    int current_step_index = 0;
    std::vector<GhostRef> ghost_bricks;
    std::vector<BrickDef> placed_bricks;
    std::vector<BrickVisual> solid_bricks;
    std::string selected_tray_key;
    ModelBounds model_bounds;
    glm::vec3 model_offset{0.0f};
    int total_level_bricks = 0;
    int level_penalty = 0;

    void _start_level(int level_num, bool force_restart = false);
    void _spawn_step_ghosts();
    const std::vector<BrickDef>& _current_step_bricks() const;
    GhostRef _next_unplaced_ghost() const;
    int _placed_count() const { return static_cast<int>(placed_bricks.size()); }
    void _handle_build_tap(glm::vec2 screen_pos);
    GhostRef _raycast_ghost_at(glm::vec2 screen_pos) const;
    void _place_brick_at_ghost(const GhostRef& ghost, bool direct_build = false,
                               bool cascade_build = false);
    bool _step_complete() const;
    void _advance_step();
    void _complete_level();
    void _show_completed_level_state();
    static std::string _completed_key(int level_num);
    bool _is_level_completed(int level_num) const;
    void _mark_level_completed(int level_num);
    void _on_restart_pressed();
    void _on_previous_pressed();
    void _on_next_pressed();
    static int _stars_for(int penalty, int mistakes);
    std::string _completion_body(int star_count) const;
    void _prepare_completion_text();
    std::string _completed_step_line() const;
    std::string _completed_tagline() const;

    // ---- scoring, combos, cascades and undo (core/scoring.cpp, core/undo.cpp) ------------
    int level_score = 0;
    int combo_count = 0;
    int best_combo_count = 0;
    int perfect_step_count = 0;
    int step_mistake_count = 0;
    int level_mistake_count = 0;
    std::uint64_t last_snap_time_ms = 0;
    std::vector<UndoEntry> undo_stack;

    void _register_successful_snap(const BrickDef& brick, bool direct_build, bool cascade_build);
    std::string _snap_message() const;
    int _try_combo_cascade(const std::string& tray_key);
    void _on_quick_snap_pressed();
    void _on_undo_pressed();

    // ---- brick tray and difficulty (core/tray.cpp) ---------------------------------------
    std::string difficulty = "medium";
    std::vector<TrayItem> _needed_tray_items() const;
    void _rebuild_tray();
    void _on_tray_pressed(const std::string& key);
    void _try_auto_snap();
    void _try_place_at_screen(glm::vec2 screen_pos);
    void _set_difficulty(const std::string& value);
    void _charge_wrong_pick(int penalty, const std::string& text, float seconds);

    // ---- showroom (scene/showroom.cpp) ---------------------------------------------------
    bool showroom_mode = false;
    float showroom_yaw = 30.0f;
    float showroom_pitch = -20.0f;
    std::string showroom_environment = "shelf";
    void _on_showroom_pressed();
    void _show_showroom_menu();
    void _enter_showroom(const std::string& model_id);
    void _exit_showroom();
    void _handle_showroom_input(const mb::InputEvent& event);
    void _update_showroom_camera();
    void _set_showroom_environment(const std::string& id);
    static std::string _showroom_environment_label(const std::string& id);

    // ---- content menu and settings (ui/content_menu.cpp, ui/settings_menu.cpp) ----------
    mb::Label* content_menu_title = nullptr;
    mb::ScrollArea* content_menu_scroll = nullptr;
    mb::VBox* content_menu_vbox = nullptr;
    void _build_content_menu_panel();
    void _open_content_menu(const std::string& title);
    std::uint64_t content_menu_openings = 0;  // a row slice knows its screen by this
    void _close_content_menu();
    void _add_menu_info(const std::string& text);
    std::shared_ptr<mb::HBox> _add_menu_row();
    float _menu_list_width();  // pixels, for rows that arrange themselves by the width
    void _add_small_menu_button(mb::HBox* row, const std::string& text,
                                std::function<void()> action);
    void _show_settings_menu();
    // A centred title along a panel's top, and a Close button centred at its bottom.
    mb::Label* _add_panel_title(mb::Panel* panel, const std::string& text, const std::string& name,
                                float top, float font_size);
    void _add_close_button(mb::Panel* panel, const std::string& name, std::function<void()> action);

    // ---- sound and touch feedback (ui/sound_effects.cpp; the settings file
    //      persist/settings_file.cpp; their rows ui/settings_menu.cpp) -------------------------
    int sound_volume = DEFAULT_SOUND_VOLUME;  // percent, 0 to 100
    bool sound_muted = false;
    bool haptics_enabled = true;
    int pack_storage_mib = DEFAULT_PACK_STORAGE_MIB;
    bool sound_silenced = false;      // what the output was last told: the window is hidden
    std::uint64_t sounds_wanted = 0;  // a press whose action makes a sound of its own never clicks
    int cascade_note = 0;             // cascade placements since the snap that set them off
    bool feedback_devices_opened = false;
    void _connect_button_clicks();
    void _play_sound(GameSound sound, float pitch = 1.0f, float gain = 1.0f, float delay = 0.0f);
    void _pulse(float strength, std::uint32_t milliseconds);
    void _feedback_snap(bool cascade_build);
    void _feedback_wrong_pick();
    void _feedback_step_complete();
    void _feedback_level_complete(int stars);
    void _feedback_reveal();
    void _on_any_button_pressed();
    // Every frame: the devices open once the first frame is on screen (so that frame never
    // shares the machine with them), and fall silent while the window is hidden.
    void _update_feedback_devices();
    void _load_settings();
    void _save_settings();
    void _set_sound_volume(int percent);
    void _set_sound_muted(bool muted);
    void _set_haptics_enabled(bool enabled);

    // ---- image pack registry and Packs screen (packs/pack_ids.cpp, packs/image_pack_registry.cpp,
    //      packs/packs_menu.cpp) -----------------------------------------------------------
    std::vector<ImagePack> image_packs;
    std::vector<std::string> background_image_paths;
    std::vector<std::string> saved_active_pack_ids;
    static std::string _clean_pack_id(const std::string& text);
    static bool _is_default_on_pack(const std::string& id);
    static std::vector<std::string> _normalize_pack_id_list(const mb::Json& list);
    static std::string _title_from_pack_id(const std::string& id);
    void _scan_background_images();
    std::vector<std::string> _collect_image_paths(const std::string& folder, int depth = 0) const;
    void _add_image_pack(const std::string& id, const std::string& title, const std::string& folder,
                         bool default_on, const std::vector<std::string>& paths);
    void _refresh_active_background_image_paths();
    ImagePack* _get_pack(const std::string& id);
    std::vector<std::string> _current_active_pack_ids() const;
    int _active_pack_count() const;
    void _on_packs_pressed();
    void _show_packs_menu();
    void _add_pack_row(const ImagePack& pack);
    // The Packs screen's rows still to come: a long library is listed a slice a frame, into the
    // screen opened as content_menu_openings said then.
    std::vector<std::string> packs_menu_rows_left;
    std::uint64_t packs_menu_opening = 0;
    std::uint64_t packs_menu_rows_frame = 0;  // one slice a frame
    void _add_pack_rows_slice();
    void _on_toggle_pack_pressed(const std::string& id);

    // ---- level pictures and gallery (packs/level_pictures.cpp, packs/gallery_menu.cpp) --
    std::string current_level_image_path;
    SavedList discovered_image_paths;
    SavedList saved_gallery_paths;
    mb::PictureCache picture_cache;
    // The level's picture on its way: hidden until the level is complete, so it is decoded by
    // the cache's workers instead of holding up the level's first frame.
    mb::PictureTicketPtr level_picture_ticket;
    // Asked for once the start's first frame is up (the ticket is made then).
    bool level_picture_after_first_frame = false;
    // shown_at_once: a finished level opens with its picture, which is then read at once.
    void _apply_level_background(int level_num, bool shown_at_once = false);
    void _request_level_picture();
    void _update_level_picture();
    void _take_level_picture_now();  // read at once, for a picture that shows now
    void _update_pictures();         // each frame: pictures the cache's workers finished
    mb::TexturePtr _load_texture_compat(const std::string& path);
    void _mark_current_image_discovered();
    void _on_save_current_image_pressed();
    void _update_save_image_button();
    void _update_view_image_button();
    void _on_view_current_image_pressed();
    void _on_gallery_pressed();
    void _show_gallery_menu();
    void _add_gallery_row(const std::string& path);
    void _on_remove_gallery_image(const std::string& path);
    void _release_menu_pictures();  // a closed menu keeps its rows, not their pictures
    // Gallery thumbnails still being decoded, each with the row's picture and placeholder
    // (weak: the rows may be freed first). Dropped when the menu closes, which cancels the
    // decodes nobody waits for any more.
    struct PendingThumbnail {
        mb::Handle<mb::TextureRect> picture;
        mb::Handle<mb::Control> placeholder;
        mb::PictureTicketPtr ticket;
    };
    std::vector<PendingThumbnail> gallery_pending_thumbnails;
    mb::Handle<mb::Control> gallery_first_row;  // while the menu shows the gallery's rows
    bool gallery_rows_narrow = false;           // the arrangement they were built for
    glm::vec2 gallery_built_for{0.0f};          // the tree's viewport then
    void _update_gallery();  // each frame: thumbnails that arrived, a width that changed
    void _drop_gone_gallery_thumbnails();
    bool _gallery_wants_narrow_rows();

    // ---- image preview (ui/image_preview.cpp) --------------------------------------------
    mb::Label* image_preview_label = nullptr;
    mb::TextureRect* image_preview_texture = nullptr;
    mb::Control* image_preview_placeholder = nullptr;  // while the picture is on its way
    // A picture the cache does not hold yet (a large one decodes for a good part of a
    // second) is decoded by its workers while the preview shows a placeholder.
    mb::PictureTicketPtr image_preview_ticket;
    std::string image_preview_coming_name;  // the file name of the picture on its way
    void _build_image_preview_panel();
    void _show_image_preview(const std::string& path);
    void _update_image_preview();
    void _close_image_preview();

    // ---- progress save file (persist/progress_save.cpp) ----------------------------------
    void _load_progress();
    // Written off the frame (a flush to disk can take long), but for a save that goes to the
    // service at once.
    void _save_progress();
    mb::FileReplacer save_writes;
    static mb::Json _variant_to_array(const mb::Json& value);

    // ---- service request channel (online/ql_channel.cpp) ---------------------------------
    // The base URL and extra authority start as the build's constants; tests point them at
    // their own service on 127.0.0.1.
    std::string ql_api_base = QL_API_BASE;
    std::string ql_extra_ca_file = QL_EXTRA_CA_FILE;
    std::unique_ptr<mb::HttpClient> ql_http;
    std::string ql_pending_request;
    std::string ql_pending_pack_slug;
    std::vector<std::string> ql_download_queue;
    std::string ql_last_status = "Offline/local mode";
    int ql_last_http_code = 0;
    std::string ql_last_route;
    std::string ql_last_method = "GET";
    mb::Json ql_last_payload = mb::Json::object();
    std::string ql_last_url;
    std::string ql_last_response_excerpt;
    bool ql_use_query_routes = false;

    void _ql_setup();
    void _ql_request(const std::string& route, const std::string& method, const mb::Json& payload,
                     const std::string& pending, const std::string& pack_slug = "");
    void _ql_read_answer(mb::HttpResponse response);    // parsed off the frame, then:
    void _on_ql_request_completed(QlReadAnswer& read);  // may take its object over
    std::vector<std::string> _ql_headers(bool json_body) const;
    std::string _ql_build_url(const std::string& route) const;
    std::string _ql_route_mode_label() const;
    static std::string _ql_result_to_text(const mb::HttpResponse& response);
    static std::string _ql_excerpt(std::string_view text, std::size_t max_chars = 220);
    bool _ql_should_retry_with_query_route(int status, std::string_view text,
                                           const std::string& pending) const;
    bool _ql_retry_last_request_with_query_route(const std::string& reason);
    void _ql_check_health();

    // ---- account, sign-in and account screens (online/ql_account.cpp,
    //      online/account_menu.cpp, online/register_menu.cpp) --------------------------------
    std::string ql_token;
    std::string ql_email;
    std::string ql_display_name;
    std::string ql_device_id;
    // The token's keeper, made on first use; its calls run on a thread of their own and
    // answer through a poller of the frame loop.
    std::unique_ptr<mb::VaultThread> ql_vault;
    mb::VaultThread& _ql_vault();
    // Where the vault's sealed file finds the machine id; empty: the system's.
    std::filesystem::path ql_vault_machine_id_file;
    // The token is being read from the vault at start; the start-up request waits for it.
    bool ql_token_loading = false;
    // libcurl is being loaded on background work, after the first frame; the start-up request
    // waits for it too.
    bool ql_transport_loading = false;
    void _ql_load_transport_after_first_frame();
    // Counts the account's saves: an answer of the vault asked for before the latest save
    // (a sign-in or sign-out since) no longer decides the token.
    std::uint64_t ql_account_saves = 0;
    // The token of a file from before the vault, kept in that file until the vault holds it.
    std::string ql_token_left_in_file;
    void _ql_start_account_requests();
    void _write_ql_account_file();

    void _load_ql_account();
    void _save_ql_account();
    void _clear_ql_account();
    std::string _ql_get_or_create_device_id();
    void _ql_login_from_fields(mb::LineEdit* email_input, mb::LineEdit* password_input);
    void _ql_register_from_register_fields(mb::LineEdit* display_name_input,
                                           mb::LineEdit* email_input, mb::LineEdit* password_input,
                                           mb::LineEdit* confirm_input,
                                           mb::LineEdit* birthday_input);
    void _ql_handle_login_response(const mb::Json& answer);
    void _ql_logout();
    void _on_account_pressed();
    void _show_account_menu();
    void _show_register_menu(const std::string& prefill_email = "",
                             const std::string& prefill_password = "");
    void _ql_show_register_menu_prefill(mb::LineEdit* email_input, mb::LineEdit* password_input);
    glm::vec4 _ql_account_status_color() const;
    void _add_ql_status_card(const std::string& title, const std::string& detail, glm::vec4 accent);
    void _add_ql_server_card();
    void _add_ql_sign_in_form();
    void _add_ql_cloud_tools();
    void _add_ql_library_summary();
    void _add_ql_debug_summary();
    void _add_ql_section(const std::string& title, const std::string& body);
    std::shared_ptr<mb::LineEdit> _ql_make_input(const std::string& placeholder, bool secret);

    // ---- pack library sync and pack downloads (online/ql_pack_sync.cpp,
    //      online/ql_pack_install.cpp) -------------------------------------------------------
    // A catalogue request that found the slot busy: it goes out once the slot is idle and the
    // download queue empty, so that the catalogue follows every library sync.
    bool ql_catalog_wanted = false;
    // The account's requests wait for the slot: the token came while a request held it.
    bool ql_library_wanted = false;
    // A library or catalogue answer being applied, a slice of its entries a frame; the request
    // slot stays with it until the last entry is in, so the next request waits for it.
    struct QlPackListWork {
        std::string kind;  // "library" or "packs", as the request that brought it
        std::vector<mb::Json> entries;
        std::size_t next = 0;
        bool changed = false;     // a library entry registered or switched a pack
        bool queued = false;      // an entry queued a download
        std::uint64_t frame = 0;  // the frame of the last slice: one slice a frame
    };
    std::optional<QlPackListWork> ql_pack_list_work;
    void _ql_apply_pack_list(const std::string& kind, std::vector<mb::Json> entries);
    void _ql_apply_pack_list_slice();  // the next slice; the last one finishes the list
    void _ql_finish_pack_list(const QlPackListWork& work);
    void _ql_sync_library();
    void _ql_apply_library(const mb::Json& answer);
    void _ql_fetch_packs_catalog();
    void _ql_apply_pack_catalog(const mb::Json& answer);
    void _ql_queue_pack_download(const std::string& slug);
    void _ql_start_next_pack_download();
    // Packs whose download or installation failed in this run: not fetched again until a restart.
    std::set<std::string> ql_failed_pack_slugs;
    std::uint64_t _ql_pack_storage_bytes() const;
    // Where a pack's archive arrives (a temp name in "downloads"); the folder is made and what an
    // earlier run left there removed. Empty when the folder cannot be made.
    std::filesystem::path _ql_prepare_download_file(const std::string& slug);
    std::filesystem::path _ql_download_file(const std::string& slug) const;
    // A download that failed: its file goes, and the pack is not fetched again in this run.
    void _ql_drop_failed_download(const std::string& slug, const mb::HttpResponse& response);
    void _ql_install_pack_zip(const std::string& slug, const std::vector<std::uint8_t>& bytes);
    // Unpacks a received archive on background work; the request slot stays with it until the
    // pack is in (or refused), and the next download waits for that.
    void _ql_install_pack_file(const std::string& slug, const std::filesystem::path& received);
    void _ql_finish_pack_install(const std::string& slug, QlUnpackOutcome outcome);

    // ---- cloud save (online/ql_cloud_save.cpp) --------------------------------------------
    mb::Json _ql_build_save_payload() const;
    void _ql_upload_cloud_save();
    void _ql_download_cloud_save();
    // The answer is read on background work, then taken over on the frame.
    void _ql_apply_cloud_save(mb::Json answer);
    void _ql_take_cloud_save(std::optional<LoadedCloudSave> read, const ProgressMark* mark);
    std::shared_ptr<const ProgressMark> ql_load_mark;  // the progress when Load Save was pressed

    // ---- world scene and camera framing (scene/world.cpp) --------------------------------
    mb::Node3D* world = nullptr;
    mb::Camera3D* camera = nullptr;
    mb::MeshInstance3D* background_quad = nullptr;
    mb::MaterialPtr background_material;
    mb::Node3D* build_root = nullptr;
    mb::Node3D* ghost_root = nullptr;
    mb::Node3D* solid_root = nullptr;
    mb::DirectionalLight3D* main_light = nullptr;
    mb::OmniLight3D* fill_light = nullptr;

    void _build_world();
    void _add_build_plate_studs();
    void _frame_camera_on_model();
    void _play_completion_reveal();
    void _set_background_alpha(float alpha);
    void _build_full_model_solids();
    void _clear_build_nodes();
    void _stop_completion_reveal();
    int reveal_serial = 0;

    // ---- brick meshes and ghost effects (scene/brick_visuals.cpp) ------------------------
    float ghost_pulse_time = 0.0f;
    BrickVisual _create_brick_mesh_instance(const std::string& type, const std::string& color,
                                            bool ghost);
    BrickVisual _place_brick_visual(const BrickDef& brick, bool ghost, mb::Node3D* parent);
    void _pulse_ghost(const BrickVisual& visual);
    void _update_ghost_pulse(float delta);
    void _update_ghost_focus();
    void _start_pop_in(const BrickVisual& solid);
    // Studs buried in the brick above are hidden (scene/stud_culling.cpp), worked out again
    // whenever the solids or their rest state change.
    std::vector<std::pair<const mb::Node3D*, bool>> stud_cover_seen;
    void _update_stud_culling();

    // ---- HUD, toasts and main controls (ui/hud.cpp, ui/ui_styles.cpp, ui/main_controls.cpp)
    mb::Control* ui_root = nullptr;
    mb::Panel* hud_panel = nullptr;
    void _update_hud_visibility();
    mb::Label* title_label = nullptr;
    mb::Label* step_label = nullptr;
    mb::Label* tagline_label = nullptr;
    mb::Panel* message_panel = nullptr;
    mb::Label* message_label = nullptr;
    mb::Panel* tray_panel = nullptr;
    mb::Label* tray_title_label = nullptr;
    mb::Button* quick_snap_button = nullptr;
    mb::Button* undo_button = nullptr;
    mb::ScrollArea* tray_scroll = nullptr;
    mb::HBox* tray_row = nullptr;
    mb::FlowGrid* bottom_bar = nullptr;
    mb::Button* previous_button = nullptr;
    mb::Button* restart_button = nullptr;
    mb::Button* next_button = nullptr;
    mb::Button* showroom_button = nullptr;
    mb::Button* packs_button = nullptr;
    mb::Button* gallery_button = nullptr;
    mb::Button* account_button = nullptr;
    mb::Panel* complete_panel = nullptr;
    mb::Label* complete_title_label = nullptr;
    mb::Label* complete_body_label = nullptr;
    mb::Button* view_image_button = nullptr;
    mb::Button* save_image_button = nullptr;
    mb::Button* next_build_button = nullptr;
    mb::Panel* showroom_back_panel = nullptr;
    mb::Panel* content_menu_panel = nullptr;
    mb::Panel* image_preview_panel = nullptr;
    float message_timer = 0.0f;

    void _build_ui();
    void _build_tray_panel(mb::Control* root);
    void _build_bottom_bar(mb::Control* root);
    void _bind_overlay_bands();  // ui/overlay_bands.cpp
    void _build_complete_panel();
    void _build_showroom_back_panel();
    void _update_ui();
    void _show_message(const std::string& text, float seconds);
    void _update_message_timer(float delta);
    std::shared_ptr<mb::Button> _make_button(const std::string& text);
    void _style_button(mb::Button* button, glm::vec4 fill, glm::vec4 border);
    void _style_action_button(mb::Button* button, glm::vec4 fill, glm::vec4 border);
    static mb::StyleBox _make_style(glm::vec4 fill, int radius, glm::vec4 border, int border_width);

    // ---- coplanar brick faces (scene/brick_layers.cpp, scene/brick_visuals.cpp) --------
    // A solid is drawn a hair larger per earlier brick it shares a face with.
    int _brick_draw_layer(const BrickDef& brick) const;

    // ---- camera zoom beyond the framing (scene/camera_zoom.cpp) --------------------------
    // The wheel and a two-finger pinch move the build camera back along its line of sight, up
    // to twice the framed distance, and scale the showroom's orbit distance. Every framing
    // resets the build zoom, every showroom entry the orbit's.
    float build_zoom = 1.0f;                               // times the framed distance, 1 to 2
    float showroom_zoom = 1.0f;                            // times the orbit distance
    glm::vec3 framed_camera_position{0.0f};                // where the last framing put the camera
    bool _handle_zoom_input(const mb::InputEvent& event);  // true when the event was a zoom
    void _apply_build_zoom();

  private:
    mb::Platform& platform_;
};

// The part of a picture path after its last "/".
std::string picture_file_name(const std::string& path);

// "red" -> "Red": texts that show an id capitalise its first letter only.
std::string capitalize_first(const std::string& id);

}  // namespace marbleton
