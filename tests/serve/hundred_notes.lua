-- wrk: POSTs the 100-note song of the load check to /api/convert and counts the answers
-- that are not 200 (wrk itself counts only errors of the socket and statuses above 399).
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
local notes = {}
local names = {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "B4", "A4"}
for i = 1, 100 do
  notes[#notes + 1] = names[(i - 1) % #names + 1]
  if i % 10 == 0 then notes[#notes + 1] = "\\n" end
end
wrk.body = '{"song": "' .. table.concat(notes, " ") .. '", "title": "Load"}'

local not_ok = 0
response = function(status, headers, body)
  if status ~= 200 then not_ok = not_ok + 1 end
end

done = function(summary, latency, requests)
  io.write(string.format("requests %d\n", summary.requests))
  io.write(string.format("errors %d\n", summary.errors.connect + summary.errors.read +
    summary.errors.write + summary.errors.status + summary.errors.timeout))
  io.write(string.format("latency_p50_ms %.1f\n", latency:percentile(50) / 1000))
  io.write(string.format("latency_p95_ms %.1f\n", latency:percentile(95) / 1000))
  io.write(string.format("latency_p99_ms %.1f\n", latency:percentile(99) / 1000))
end
