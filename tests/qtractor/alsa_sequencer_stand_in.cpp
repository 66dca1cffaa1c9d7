// Loaded into Qtractor with LD_PRELOAD by the tests: a sequencer that opens and
// accepts every call but has no clients, no ports of others and no events.
// Qtractor starts its engine only with the ALSA sequencer, and the test machines
// have no sound devices; the tests need no MIDI. The calls on info structures
// stay libasound's own: they only read and write memory the caller holds.
#include <cerrno>
#include <cstddef>

namespace {
// Any non-null address stands for the open sequencer.
char sequencer;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int snd_seq_open(void** handle, const char*, int, int) {
    *handle = &sequencer;
    return 0;
}

#define PELTA_SEQ_ACCEPT(name) \
    __attribute__((visibility("default"))) int name(void*, ...) { return 0; }
PELTA_SEQ_ACCEPT(snd_seq_close)
PELTA_SEQ_ACCEPT(snd_seq_set_client_name)
PELTA_SEQ_ACCEPT(snd_seq_control_queue)
PELTA_SEQ_ACCEPT(snd_seq_delete_simple_port)
PELTA_SEQ_ACCEPT(snd_seq_drain_output)
PELTA_SEQ_ACCEPT(snd_seq_drop_input)
PELTA_SEQ_ACCEPT(snd_seq_drop_output)
PELTA_SEQ_ACCEPT(snd_seq_event_input_pending)
PELTA_SEQ_ACCEPT(snd_seq_event_output)
PELTA_SEQ_ACCEPT(snd_seq_event_output_direct)
PELTA_SEQ_ACCEPT(snd_seq_free_queue)
PELTA_SEQ_ACCEPT(snd_seq_get_any_client_info)
PELTA_SEQ_ACCEPT(snd_seq_get_any_port_info)
PELTA_SEQ_ACCEPT(snd_seq_get_port_info)
PELTA_SEQ_ACCEPT(snd_seq_get_queue_status)
PELTA_SEQ_ACCEPT(snd_seq_get_queue_tempo)
PELTA_SEQ_ACCEPT(snd_seq_poll_descriptors)
PELTA_SEQ_ACCEPT(snd_seq_poll_descriptors_count)
PELTA_SEQ_ACCEPT(snd_seq_remove_events)
PELTA_SEQ_ACCEPT(snd_seq_set_port_info)
PELTA_SEQ_ACCEPT(snd_seq_set_queue_tempo)
PELTA_SEQ_ACCEPT(snd_seq_set_queue_timer)
PELTA_SEQ_ACCEPT(snd_seq_subscribe_port)
PELTA_SEQ_ACCEPT(snd_seq_unsubscribe_port)
PELTA_SEQ_ACCEPT(snd_seq_alloc_queue)
PELTA_SEQ_ACCEPT(snd_seq_create_simple_port)
#undef PELTA_SEQ_ACCEPT

// Our own client number, as the kernel gives the first user client.
__attribute__((visibility("default"))) int snd_seq_client_id(void*) { return 128; }

// Nobody else on the sequencer and nothing to read.
__attribute__((visibility("default"))) int snd_seq_query_next_client(void*, void*) { return -ENOENT; }
__attribute__((visibility("default"))) int snd_seq_query_next_port(void*, void*) { return -ENOENT; }
__attribute__((visibility("default"))) int snd_seq_query_port_subscribers(void*, void*) { return -ENOENT; }
__attribute__((visibility("default"))) int snd_seq_event_input(void*, void** event) {
    *event = nullptr;
    return -EAGAIN;
}
}
