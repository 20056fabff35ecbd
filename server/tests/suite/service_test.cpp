/*
 * Launches the service on the test's own database together with a client for its port, and runs
 * the command line on that same database. The statement at the end makes the ServiceTest cases run
 * once for each URL form.
 */
#include "server/tests/suite/service_test.hpp"

namespace quillory::test {

void ServiceTest::start(std::vector<std::string> flags) {
    std::vector<std::string> all = cheap_hash_flags();
    all.insert(all.end(), {"--seed-demo-packs", "--auth-rate-per-minute", "1000",
                           "--save-rate-per-minute", "1000"});
    // The caller's flags go last: tests repeat a rate that is already set above and rely on their
    // own value being the one that counts.
    all.insert(all.end(), flags.begin(), flags.end());
    service_ = std::make_unique<Service>(database_, dir_ / "service.log", all);
    // Comes after the service, whose port it needs.
    client_ = std::make_unique<Client>(service_->port(), GetParam());
}

Finished ServiceTest::cli(std::vector<std::string> args, const std::filesystem::path& input) {
    args.push_back("--database");
    args.push_back(database_);
    return run_cli(dir_, args, input);
}

nlohmann::json registration(const std::string& email, const std::string& username,
                            const std::string& password) {
    return {{"email", email},        {"username", username}, {"display_name", "Ada"},
            {"birthdate", ""},       {"password", password}, {"device_id", "marbleton-1-2"},
            {"device_name", "Linux"}};
}

nlohmann::json login_body(const std::string& email, const std::string& password) {
    return {{"email", email}, {"password", password}, {"device_id", "d"}, {"device_name", "Linux"}};
}

std::string form_test_name(const ::testing::TestParamInfo<RouteForm>& info) {
    return form_name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Forms, ServiceTest, ::testing::Values(RouteForm::clean, RouteForm::query),
                         form_test_name);

}  // namespace quillory::test
