// The credential vault against a real GNOME Keyring on a private session bus, and its sealed
// file where no Secret Service answers: round trips, erasing, moving a file's secret into the
// keyring, files that must not open, and a canary token that must never show in clear in any
// file of the user's folder nor on the output.

#include "platform/vault/credential_vault.hpp"

#include <gtest/gtest.h>

#include <iostream>

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform_vault/vault_test_support.hpp"

namespace mb {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCanary = "canary-token-7f3a9c1e5b";

// Everything a test puts in the user's folder lives under home.
struct VaultFixture {
    test::TempFolder temp;
    fs::path home = temp.path() / "home";
    fs::path machine_id = temp.path() / "machine-id";

    VaultFixture() {
        fs::create_directories(home);
        test::write_text(machine_id, "0123456789abcdef0123456789abcdef\n");
    }

    VaultOptions options() const {
        VaultOptions o;
        o.application = "mb-test-game";
        o.host = "127.0.0.1:8443";
        o.label = "Test game account token";
        o.fallback_file = home / "account_token.sealed";
        o.machine_id_file = machine_id;
        o.budget = std::chrono::milliseconds(2000);
        return o;
    }

    void expect_no_canary_in_files() const {
        EXPECT_EQ(test::files_containing(temp.path(), kCanary), std::vector<fs::path>{});
    }
};

// Runs fn with stdout and stderr captured and checks that the canary never went there.
template <class Fn>
void without_canary_on_output(Fn&& fn) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    fn();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find(kCanary), std::string::npos);
    EXPECT_EQ(err.find(kCanary), std::string::npos);
    // The failures reported while the output was captured, which would be lost otherwise.
    if (::testing::Test::HasFailure() && out.find(kCanary) == std::string::npos) std::cout << out;
}

TEST(SecretServiceVault, StoresReadsBackAndErasesThroughARealKeyring) {
    VaultFixture f;
    test::KeyringSession keyring(f.home);
    const test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", keyring.bus_address());
    without_canary_on_output([&] {
        CredentialVault vault(f.options());
        ASSERT_EQ(vault.backend(), VaultBackend::secret_service);
        EXPECT_STREQ(vault_backend_name(vault.backend()), "Secret Service");
        ASSERT_TRUE(vault.store(kCanary));
        EXPECT_FALSE(fs::exists(f.options().fallback_file));
        // Neither the vault nor this program links libsecret: the vault loaded it.
        EXPECT_NE(dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_NOLOAD), nullptr);
        EXPECT_EQ(test::keyring_items(keyring.bus_address(), "mb-test-game", "127.0.0.1:8443"), 1);

        // A later start finds it; another host's entry is a different one.
        CredentialVault again(f.options());
        EXPECT_EQ(again.load(), std::optional<std::string>(kCanary));
        VaultOptions other_host = f.options();
        other_host.host = "example.org";
        EXPECT_EQ(CredentialVault(other_host).load(), std::nullopt);

        // A second store replaces the entry rather than adding one.
        ASSERT_TRUE(again.store("second-token"));
        EXPECT_EQ(vault.load(), std::optional<std::string>("second-token"));
        EXPECT_EQ(test::keyring_items(keyring.bus_address(), "mb-test-game", "127.0.0.1:8443"), 1);
        EXPECT_TRUE(vault.erase());
        EXPECT_EQ(test::keyring_items(keyring.bus_address(), "mb-test-game", "127.0.0.1:8443"), 0);
        EXPECT_EQ(again.load(), std::nullopt);
        EXPECT_TRUE(again.erase());  // nothing left to erase is fine
        ASSERT_TRUE(vault.store(kCanary));
        EXPECT_TRUE(vault.store(""));  // an empty token erases
        EXPECT_EQ(vault.load(), std::nullopt);
        ASSERT_TRUE(vault.store(kCanary));
    });
    f.expect_no_canary_in_files();
}

TEST(SecretServiceVault, MovesASecretKeptInTheFileIntoTheKeyring) {
    VaultFixture f;
    {
        const test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "");
        CredentialVault headless(f.options());
        ASSERT_EQ(headless.backend(), VaultBackend::sealed_file);
        ASSERT_TRUE(headless.store(kCanary));
    }
    test::KeyringSession keyring(f.home);
    const test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", keyring.bus_address());
    without_canary_on_output([&] {
        CredentialVault desktop(f.options());
        EXPECT_EQ(desktop.load(), std::optional<std::string>(kCanary));
        EXPECT_EQ(desktop.backend(), VaultBackend::secret_service);
        EXPECT_FALSE(fs::exists(f.options().fallback_file));
        EXPECT_EQ(CredentialVault(f.options()).load(), std::optional<std::string>(kCanary));
    });
    f.expect_no_canary_in_files();
}

TEST(SecretServiceVault, AKeyringThatStopsAnsweringCostsOnlyTheBudget) {
    VaultFixture f;
    test::KeyringSession keyring(f.home);
    const test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", keyring.bus_address());
    VaultOptions options = f.options();
    options.budget = std::chrono::milliseconds(300);
    keyring.freeze();
    without_canary_on_output([&] {
        CredentialVault vault(options);
        EXPECT_EQ(vault.backend(), VaultBackend::sealed_file);
        ASSERT_TRUE(vault.store(kCanary));
        EXPECT_EQ(vault.load(), std::optional<std::string>(kCanary));
    });
    keyring.thaw();
    // Once it answers again, the next start uses it and takes the secret over. The budget is
    // no longer what is shown: a loaded machine may take longer than the short one to answer.
    options.budget = std::chrono::seconds(20);
    without_canary_on_output([&] {
        CredentialVault vault(options);
        EXPECT_EQ(vault.backend(), VaultBackend::secret_service);
        EXPECT_EQ(vault.load(), std::optional<std::string>(kCanary));
        EXPECT_FALSE(fs::exists(options.fallback_file));
    });
    f.expect_no_canary_in_files();
}

// Ways of having no Secret Service; each must end in the sealed file within the budget.
enum class NoService { no_variable, empty_address, nothing_listening, not_an_address, silent_bus };

std::string no_service_name(const ::testing::TestParamInfo<NoService>& param_info) {
    constexpr std::array<const char*, 5> kNames = {
        "no_variable", "empty_address", "nothing_listening", "not_an_address", "silent_bus"};
    return kNames[static_cast<std::size_t>(param_info.param)];
}

class FallbackVault : public ::testing::TestWithParam<NoService> {};

TEST_P(FallbackVault, KeepsTheSecretSealedInAnOwnerOnlyFile) {
    VaultFixture f;
    const fs::path socket = f.temp.path() / "bus";
    std::optional<test::SilentSocket> silent;
    std::optional<std::string> address;
    switch (GetParam()) {
        case NoService::no_variable:  // and no bus in the runtime folder either
            break;
        case NoService::empty_address:
            address = "";
            break;
        case NoService::nothing_listening:
            address = "unix:path=" + socket.string();
            break;
        case NoService::not_an_address:
            address = "no bus here";
            break;
        case NoService::silent_bus:
            silent.emplace(socket);
            address = "unix:path=" + socket.string();
            break;
    }
    const test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", f.temp.path().string());
    VaultOptions options = f.options();
    options.budget = std::chrono::milliseconds(300);
    without_canary_on_output([&] {
        CredentialVault vault(options);
        ASSERT_EQ(vault.backend(), VaultBackend::sealed_file);
        EXPECT_STREQ(vault_backend_name(vault.backend()), "encrypted file");
        ASSERT_TRUE(vault.store(kCanary));
        const std::string first = test::read_text(options.fallback_file);
        struct stat info {};
        ASSERT_EQ(::stat(options.fallback_file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        EXPECT_EQ(CredentialVault(options).load(), std::optional<std::string>(kCanary));
        // A fresh nonce at every store.
        ASSERT_TRUE(vault.store(kCanary));
        EXPECT_NE(test::read_text(options.fallback_file), first);

        EXPECT_TRUE(vault.erase());
        EXPECT_FALSE(fs::exists(options.fallback_file));
        EXPECT_EQ(vault.load(), std::nullopt);
        ASSERT_TRUE(vault.store(kCanary));
    });
    f.expect_no_canary_in_files();
    // Only the sealed file itself was left behind, no temp file.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(f.home)) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{options.fallback_file});
}

INSTANTIATE_TEST_SUITE_P(NoSecretService, FallbackVault,
                         ::testing::Values(NoService::no_variable, NoService::empty_address,
                                           NoService::nothing_listening, NoService::not_an_address,
                                           NoService::silent_bus),
                         no_service_name);

// Files that must not give a secret: copied to another machine, renamed for another entry,
// tampered with, cut short, emptied, replaced by a link.
struct ForeignFileCase {
    const char* name;
    std::function<void(const fs::path& file, VaultOptions& reader, const fs::path& temp)> make;
};

class SealedFileVault : public ::testing::TestWithParam<ForeignFileCase> {};

TEST_P(SealedFileVault, DoesNotOpenAForeignOrDamagedFile) {
    VaultFixture f;
    const test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "");
    VaultOptions writer = f.options();
    ASSERT_TRUE(CredentialVault(writer).store(kCanary));
    VaultOptions reader = writer;
    GetParam().make(writer.fallback_file, reader, f.temp.path());
    EXPECT_EQ(CredentialVault(reader).load(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SealedFileVault,
    ::testing::Values(
        ForeignFileCase{"another_machine",
                        [](const fs::path& file, VaultOptions& reader, const fs::path& temp) {
                            const fs::path other = temp / "other-machine";
                            fs::create_directories(other);
                            fs::copy_file(file, other / file.filename());
                            reader.fallback_file = other / file.filename();
                            reader.machine_id_file = other / "machine-id";
                            test::write_text(reader.machine_id_file,
                                             "fedcba9876543210fedcba9876543210\n");
                        }},
        ForeignFileCase{"another_host", [](const fs::path&, VaultOptions& reader,
                                           const fs::path&) { reader.host = "example.org"; }},
        ForeignFileCase{"flipped_byte",
                        [](const fs::path& file, VaultOptions&, const fs::path&) {
                            std::string bytes = test::read_text(file);
                            bytes[bytes.size() - 1] = static_cast<char>(bytes.back() ^ 1);
                            test::write_text(file, bytes);
                        }},
        ForeignFileCase{"cut_short",
                        [](const fs::path& file, VaultOptions&, const fs::path&) {
                            test::write_text(file, test::read_text(file).substr(0, 20));
                        }},
        ForeignFileCase{"empty", [](const fs::path& file, VaultOptions&,
                                    const fs::path&) { test::write_text(file, ""); }},
        ForeignFileCase{"symbolic_link",
                        [](const fs::path& file, VaultOptions&, const fs::path& temp) {
                            fs::rename(file, temp / "elsewhere");
                            fs::create_symlink(temp / "elsewhere", file);
                        }}),
    [](const ::testing::TestParamInfo<ForeignFileCase>& param_info) {
        return param_info.param.name;
    });

TEST(SealedFileVault, WithoutAMachineIdARandomKeyOfTheUserKeepsIt) {
    VaultFixture f;
    const test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "");
    VaultOptions options = f.options();
    options.machine_id_file = f.temp.path() / "missing-machine-id";
    options.key_file = f.home / "account_token.key";
    without_canary_on_output([&] {
        CredentialVault vault(options);
        EXPECT_EQ(vault.backend(), VaultBackend::sealed_file);
        ASSERT_TRUE(vault.store(kCanary));
        EXPECT_EQ(CredentialVault(options).load(), std::optional<std::string>(kCanary));
    });
    struct stat info {};
    ASSERT_EQ(::stat(options.key_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    f.expect_no_canary_in_files();

    // The machine gets an id later: the file still opens.
    VaultOptions with_id = options;
    with_id.machine_id_file = f.machine_id;
    EXPECT_EQ(CredentialVault(with_id).load(), std::optional<std::string>(kCanary));
    // Another key (the key file lost, a new one made) does not open it.
    fs::remove(options.key_file);
    EXPECT_EQ(CredentialVault(options).load(), std::nullopt);

    // With neither an id nor a key file there is nowhere to keep it.
    options.key_file.clear();
    fs::remove(options.fallback_file);
    CredentialVault nowhere(options);
    EXPECT_EQ(nowhere.backend(), VaultBackend::none);
    EXPECT_STREQ(vault_backend_name(nowhere.backend()), "none");
    EXPECT_FALSE(nowhere.store(kCanary));
    EXPECT_FALSE(fs::exists(options.fallback_file));
}

}  // namespace
}  // namespace mb
