# The two set-up commands: `make play` and `make test`. Each installs what is missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CLEARWAY = ./$(BUILD)/app/clearway

.PHONY: all deps configure build play test bench check-content clean

all: build

deps:
	bash tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Without a display (a server, a container) the game runs offscreen for ten seconds and leaves a
# screenshot of its last frame, so the command still shows that it plays.
play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(CLEARWAY) $(ARGS); \
	else \
	  echo "no display found: running offscreen for 10 s; the frame is written to $(BUILD)/play.png"; \
	  $(CLEARWAY) --offscreen --screenshot $(BUILD)/play.png@10 $(ARGS); \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

bench: build
	@for b in $(BUILD)/bench/*/cw_bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

check-content: build
	$(CLEARWAY) --check-content

clean:
	rm -rf $(BUILD)
