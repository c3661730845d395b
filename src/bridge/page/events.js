  // Part page/events.js (// @include): the DOM events between the page side
  // (bridge_script.js) and its sender (bridge_sender.js, or
  // bridge_page_sender.js where the web view has no script worlds): a call
  // goes to the sender, its reply comes back. The page side holds its calls
  // until it hears that the sender listens: it says hello, and the sender
  // answers ready, as it also says once it starts.
  const callEvent = "veltrano-bridge-call";
  const replyEvent = "veltrano-bridge-reply";
  const helloEvent = "veltrano-bridge-hello";
  const readyEvent = "veltrano-bridge-ready";
