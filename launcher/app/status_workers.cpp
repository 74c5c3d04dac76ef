/*
 * Queries the status of each configured project on a thread of its own and collects the answers in
 * configuration order. server_all starts the threads first and then joins them in the same order,
 * so the wait is about as long as the slowest query. Each thread writes only its own result slot,
 * which is read after the join, so no lock is needed.
 */
#include "launcher/app/status_workers.h"

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "launcher/app/config.h"
#include "launcher/app/json_values.h"
#include "launcher/app/services.h"

namespace app {
namespace {

struct Worker {
    std::thread thread;
    // Filled by the worker; shared, so that a worker left behind by a failed start has it still.
    std::shared_ptr<std::optional<util::Json>> result = std::make_shared<std::optional<util::Json>>();
};

}  // namespace

util::Json server_all_worker(const std::string& project_id) { return services().server_status(project_id); }

util::Json server_all() {
    util::Json projects = config::projects();
    std::vector<Worker> workers;
    // With the room reserved, push_back does not reallocate and so cannot throw while the local
    // worker holds a running thread, whose destruction would end the process.
    workers.reserve(projects.size());
    try {
        for (const util::Json& project : projects) {
            Worker worker;
            std::string id = util::json_to_text(util::json_find(project, "id"));
            // The id and the shared result are captured by value, so a detached thread can outlive
            // this function.
            worker.thread = std::thread([id, result = worker.result] {
                // An exception leaving a thread's function would terminate the process; swallowed
                // here, it leaves the result empty.
                try {
                    *result = server_all_worker(id);
                } catch (...) {
                }
            });
            workers.push_back(std::move(worker));
        }
    } catch (...) {
        // Destroying a joinable std::thread terminates the process, so the started ones are let go
        // before the exception travels on.
        for (Worker& started : workers) {
            started.thread.detach();
        }
        throw;
    }
    util::Json statuses = util::Json::array();
    for (Worker& worker : workers) {
        worker.thread.join();
        // An empty result becomes null instead of being skipped, so the index still matches the
        // project.
        statuses.push_back(worker.result->value_or(nullptr));
    }
    return statuses;
}

}  // namespace app
