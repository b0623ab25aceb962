vorpane_bench(events_bench SOURCES events_bench.cpp DEPS vorpane_events)
