-- Run by ardour7-lua on JACK: "create" makes a session with one stereo track, a
-- test tone and Pelta (LV2) with Thresh. at -30 dB, renders two seconds and saves
-- it; "reload" loads the saved session and renders the same range again.
--   ardour7-lua session.lua create|reload SESSION_DIR EXPORT_DIR EXPORT_NAME
local mode, dir, out, name = arg[1], arg[2], arg[3], arg[4]
assert(AudioEngine:set_backend("JACK", "", ""), "no JACK backend")
local s
if mode == "create" then
  s = create_session(dir, "pelta", 44100)
  assert(s, "cannot create the session")
  local tracks = s:new_audio_track(2, 2, nil, 1, "Pelta", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local track = tracks:front()
  local tone = ARDOUR.LuaAPI.new_luaproc(s, "Pelta Test Tone")
  assert(not tone:isnil(), "no test tone script")
  assert(track:add_processor_by_index(tone, 0, nil, true) == 0)
  local pelta = ARDOUR.LuaAPI.new_plugin(s, "urn:pelta-audio:pelta", ARDOUR.PluginType.LV2, "")
  assert(not pelta:isnil(), "Ardour does not find urn:pelta-audio:pelta")
  assert(track:add_processor_by_index(pelta, 1, nil, true) == 0)
  -- Control input 1 is Thresh.
  assert(ARDOUR.LuaAPI.set_processor_param(pelta, 1, -30))
else
  s = load_session(dir, "pelta")
  assert(s, "cannot load the session")
end
for r in s:get_tracks():iter() do
  local p = r:nth_plugin(1)
  print("plugin: " .. p:display_name() .. ", threshold " .. ARDOUR.LuaAPI.get_processor_param(p, 1))
end
local e = s:simple_export()
e:set_range(0, 2 * 44100)
e:set_folder(out)
e:set_name(name)
-- 32-bit float WAV without dither (pelta-float.preset).
assert(e:set_preset("6c1f3a52-3f0e-4d8e-9a57-50e1a0c7d001"), "no export preset")
assert(e:run_export(), "export failed")
if mode == "create" then s:save_state("", false, false, false, false, false) end
close_session()
