#include "base/async/SerialExecutor.h"

#include "base/async/AsyncLogging.h"

#include <QThread>

class SerialExecutor::Worker final : public QThread {
public:
    explicit Worker(SerialExecutor &owner)
        : m_owner(owner)
    {
    }

protected:
    void run() override { m_owner.workLoop(); }

private:
    SerialExecutor &m_owner;
};

SerialExecutor::SerialExecutor(const QString &name, AtDestruction atDestruction)
    : m_name(name)
    , m_atDestruction(atDestruction)
    , m_worker(std::make_unique<Worker>(*this))
{
    // The thread takes its system name from the object name.
    m_worker->setObjectName(name);
    m_worker->start();
}

SerialExecutor::~SerialExecutor()
{
    Q_ASSERT(QThread::currentThread() != m_worker.get());
    std::deque<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_atDestruction == AtDestruction::dropQueued)
            dropped.swap(m_queue);
    }
    m_wake.notify_all();
    for (const auto &job : dropped)
        job->drop();
    dropped.clear();
    m_worker->wait();
}

void SerialExecutor::post(std::function<void()> job)
{
    struct Posted final : Job {
        explicit Posted(std::function<void()> job)
            : call(std::move(job))
        {
        }
        void run() override
        {
            try {
                call();
            } catch (const std::exception &error) {
                qCWarning(lcAsync) << "A queued job failed:" << error.what();
            } catch (...) {
                qCWarning(lcAsync) << "A queued job failed with an unknown exception";
            }
        }
        void drop() override { }
        std::function<void()> call;
    };
    enqueue(std::make_unique<Posted>(std::move(job)));
}

QString SerialExecutor::name() const
{
    return m_name;
}

QThread *SerialExecutor::thread() const
{
    return m_worker.get();
}

void SerialExecutor::enqueue(std::unique_ptr<Job> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_queue.push_back(std::move(job));
            m_wake.notify_one();
            return;
        }
    }
    job->drop();
}

void SerialExecutor::workLoop()
{
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping: what is still queued was dropped, or runs before the worker ends.
            if (m_stopping && m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        job->run();
    }
}
