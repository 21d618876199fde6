# Command line, settings start, graphics and music levels, audio output.
tamrok_add_test(command_line SOURCES command_line_test.cpp LIBS tamrok_app)
tamrok_add_test(settings_start SOURCES settings_start_test.cpp LIBS tamrok_app)
tamrok_add_test(fidelity SOURCES fidelity_test.cpp LIBS tamrok_app)
tamrok_add_test(audio_queue SOURCES audio_queue_test.cpp LIBS tamrok_app)
tamrok_add_test(audio_sink SOURCES audio_sink_test.cpp LIBS tamrok_app SERIAL)
