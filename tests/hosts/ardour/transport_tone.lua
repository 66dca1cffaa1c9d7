ardour {
	["type"]    = "dsp",
	name        = "Transport Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "Pelta tests",
	description = [[Two tones locked to the transport position, silence while stopped]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local rate = 44100
function dsp_init (r)
	rate = r
end

function dsp_run (ins, outs, n_samples)
	local l = outs[1]:array()
	local r = outs[2]:array()
	local rolling = Session:transport_rolling()
	local t0 = Session:transport_sample()
	for i = 1, n_samples do
		if rolling then
			local t = (t0 + i - 1) / rate
			local env = 0.5 + 0.5 * math.sin(2 * math.pi * 1.5 * t)
			l[i] = 0.9 * env * math.sin(2 * math.pi * 220 * t)
			r[i] = 0.6 * env * math.sin(2 * math.pi * 331 * t)
		else
			l[i] = 0
			r[i] = 0
		end
	end
end
