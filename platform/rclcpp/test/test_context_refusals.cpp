// What Humble refuses once a context is no longer valid (rclcpp::shutdown(), a handled SIGINT or
// SIGTERM, or never initialised): every entity made on it throws, every time, with rclcpp's text
// around rcl's message. Code that may run after a signal must take these for an interruption.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp/wait_for_message.hpp"
#include "test_helpers.hpp"
#include "test_service_type.hpp"

using test_helpers::Msg;

namespace
{

// rcl's message when a context was never initialised or has been shut down, expected from the
// executors, the node, the timer and the waits.
constexpr char kContextInvalid[] =
  "the given context is not valid, either rcl_init() was not called or rcl_shutdown() was "
  "called.";
// rcl's message for entities created through a node whose context is no longer valid.
constexpr char kNodeContextInvalid[] = "rcl node's context is invalid";

// What was made on the context while it was still valid.
struct Before
{
  // The context every refusal is tried on.
  rclcpp::Context::SharedPtr context;
  // Created while the context was still valid, so that entities made from an existing node can be
  // tested.
  rclcpp::Node::SharedPtr node;
  // Needed by wait_for_message, which waits on an existing subscription.
  rclcpp::Subscription<Msg>::SharedPtr subscription;
  // Lets wait_for_service be called after shutdown.
  rclcpp::Client<test_srvs::AddTwo>::SharedPtr client;
};

struct Refusal
{
  // Label shown in the failure trace.
  const char * entity;
  // Tries to create the entity, which is expected to throw.
  std::function<void(const Before &)> make;
  // rclcpp's text placed before the message in what().
  const char * prefix;
  // rcl's message: what() is "<prefix>: <message>, at <file>:<line>".
  const char * message;
  // The return code the exception must carry: not-initialised for the context-level checks,
  // node-invalid for entities created through a node.
  rcl_ret_t ret;
};

// Binds an executor to the given context instead of the default one.
rclcpp::ExecutorOptions On(const rclcpp::Context::SharedPtr & context)
{
  rclcpp::ExecutorOptions options;
  options.context = context;
  return options;
}

// The first six entries fail on the context itself. The last four are created through the node and
// fail its node check, with a different message and return code.
const Refusal kRefusals[] = {
  {"single-threaded executor",
   [](const Before & b) { rclcpp::executors::SingleThreadedExecutor executor(On(b.context)); },
   "failed to create guard condition", kContextInvalid, RCL_RET_NOT_INIT},
  {"multi-threaded executor",
   [](const Before & b) { rclcpp::executors::MultiThreadedExecutor executor(On(b.context)); },
   "failed to create guard condition", kContextInvalid, RCL_RET_NOT_INIT},
  {"node",
   [](const Before & b) {
     // Constructed on the stack and dropped at once; only the constructor's throw matters.
     rclcpp::Node node("too_late", rclcpp::NodeOptions().context(b.context));
   },
   "failed to create guard condition", kContextInvalid, RCL_RET_NOT_INIT},
  {"wall timer",
   [](const Before & b) { b.node->create_wall_timer(std::chrono::seconds(1), [] {}); },
   "Couldn't initialize rcl timer handle", kContextInvalid, RCL_RET_NOT_INIT},
  {"wait_for_message (its guard condition)",
   [](const Before & b) {
     Msg out;
     // The time-out matters only if the call is wrongly accepted.
     rclcpp::wait_for_message(out, b.subscription, b.context, std::chrono::seconds(10));
   },
   "failed to create guard condition", kContextInvalid, RCL_RET_NOT_INIT},
  {"wait_for_service (the graph listener's wait set, never started)",
   [](const Before & b) { b.client->wait_for_service(std::chrono::seconds(10)); },
   "failed to initialize wait set", kContextInvalid, RCL_RET_NOT_INIT},
  {"publisher", [](const Before & b) { b.node->create_publisher<Msg>("late", 1); },
   "could not create publisher", kNodeContextInvalid, RCL_RET_NODE_INVALID},
  {"subscription",
   [](const Before & b) {
     b.node->create_subscription<Msg>("late", 1, [](Msg::ConstSharedPtr) {});
   },
   "could not create subscription", kNodeContextInvalid, RCL_RET_NODE_INVALID},
  {"service",
   [](const Before & b) {
     b.node->create_service<test_srvs::AddTwo>(
       "late",
       [](test_srvs::AddTwo::Request::SharedPtr, test_srvs::AddTwo::Response::SharedPtr) {});
   },
   "could not create service", kNodeContextInvalid, RCL_RET_NODE_INVALID},
  {"client", [](const Before & b) { b.node->create_client<test_srvs::AddTwo>("late"); },
   "could not create client", kNodeContextInvalid, RCL_RET_NODE_INVALID},
};

// Passes only if make throws an RCLError whose fields and texts match the refusal. Any other
// exception is reported with its dynamic type name and what().
void ExpectRefusal(const Refusal & refusal, const Before & before)
{
  try {
    refusal.make(before);
    ADD_FAILURE() << "no exception";
  } catch (const rclcpp::exceptions::RCLError & e) {
    // These bindings compile only if RCLError derives from both std::runtime_error and
    // RCLErrorBase.
    const std::runtime_error & as_runtime_error = e;
    const rclcpp::exceptions::RCLErrorBase & base = e;
    EXPECT_EQ(base.message, refusal.message);
    EXPECT_EQ(base.ret, refusal.ret);
    EXPECT_FALSE(base.file.empty());
    // formatted_message must be exactly the message, then ", at ", then the file and line.
    EXPECT_EQ(
      base.formatted_message, base.message + ", at " + base.file + ":" + std::to_string(base.line));
    // what() must put rclcpp's prefix and a colon before the formatted message, for example "could
    // not create publisher: " followed by it.
    EXPECT_EQ(
      std::string(as_runtime_error.what()),
      std::string(refusal.prefix) + ": " + base.formatted_message);
  } catch (const std::exception & e) {
    ADD_FAILURE() << typeid(e).name() << ": " << e.what();
  }
}

}  // namespace

// Everything in Before is created first; only then is the context shut down.
TEST(ContextRefusals, EveryEntityOnAShutDownContextThrowsEveryTime)
{
  Before before;
  before.context = std::make_shared<rclcpp::Context>();
  before.context->init(0, nullptr);
  before.node =
    std::make_shared<rclcpp::Node>("waiter", rclcpp::NodeOptions().context(before.context));
  before.subscription =
    before.node->create_subscription<Msg>("never", 1, [](Msg::ConstSharedPtr) {});
  before.client = before.node->create_client<test_srvs::AddTwo>("absent");
  // The test stops if the shutdown is not accepted, because no refusal would then be expected.
  ASSERT_TRUE(before.context->shutdown("test"));
  for (const Refusal & refusal : kRefusals) {
    // Each refusal is tried twice, to show that a failed creation changes nothing and the second
    // attempt is refused the same way.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      SCOPED_TRACE(std::string(refusal.entity) + ", attempt " + std::to_string(attempt));
      ExpectRefusal(refusal, before);
    }
  }
}

TEST(ContextRefusals, AnExecutorBeforeInitIsRefused)
{
  // Only the context is needed: an executor on a never-initialised context is refused with the
  // same message and code as on a shut-down one.
  Before before;
  before.context = std::make_shared<rclcpp::Context>();
  // kRefusals[0] is the single-threaded executor.
  ExpectRefusal(kRefusals[0], before);
}

// Once the listener has started, a later wait that needs it fails with a plain runtime_error
// rather than an RCLError, matching the text Graph::start_listener throws after its graph is
// closed.
TEST(ContextRefusals, AGraphListenerThatRanIsShutDownForGood)
{
  auto context = std::make_shared<rclcpp::Context>();
  context->init(0, nullptr);
  auto node = std::make_shared<rclcpp::Node>("waiter", rclcpp::NodeOptions().context(context));
  auto client = node->create_client<test_srvs::AddTwo>("absent");
  // Starts the graph listener; the service never exists, so the answer is false however long
  // the wait lasts.
  EXPECT_FALSE(client->wait_for_service(std::chrono::milliseconds(1)));
  ASSERT_TRUE(context->shutdown("test"));
  // A look without a wait needs no listener.
  EXPECT_FALSE(client->wait_for_service(std::chrono::seconds(0)));
  // Tried twice, to show the refusal persists.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      client->wait_for_service(std::chrono::seconds(10));
      ADD_FAILURE() << "no exception";
    } catch (const rclcpp::exceptions::RCLError & e) {
      ADD_FAILURE() << e.what();
    } catch (const std::runtime_error & e) {
      EXPECT_EQ(std::string(e.what()), "GraphListener already shutdown");
    }
  }
}
