#pragma once
// A minimal HTTP responder on 127.0.0.1 and a free port, standing in for a broken or older
// application server: it answers GET /health and every POST with the status, body and content
// type given (after a delay, if asked), and counts the posts. Only the cases the real omv-appserver cannot produce use it.
#include <httplib.h>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

class LoopbackResponder
{
public:
    LoopbackResponder()
    {
        server_.Get("/health", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("{\"ok\":true}", "application/json");
        });
        server_.Post(R"(/rdm/.*)", [this](const httplib::Request &, httplib::Response &response) {
            ++posts_;
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_.load()));
            const std::lock_guard lock(mutex_);
            response.status = status_;
            response.set_content(body_, contentType_);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~LoopbackResponder()
    {
        server_.stop();
        thread_.join();
    }
    LoopbackResponder(const LoopbackResponder &) = delete;
    LoopbackResponder &operator=(const LoopbackResponder &) = delete;

    int port() const { return port_; }
    int posts() const { return posts_; }
    // Every later post waits this long before it answers.
    void delayAnswers(int milliseconds) { delay_ = milliseconds; }

    void answer(int status, const QByteArray &body, const char *contentType = "application/json")
    {
        const std::lock_guard lock(mutex_);
        status_ = status;
        body_ = body.toStdString();
        contentType_ = contentType;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> posts_{0};
    std::atomic<int> delay_{0};
    std::mutex mutex_;
    int status_ = 200;
    std::string body_ = "{}";
    std::string contentType_ = "application/json";
};
