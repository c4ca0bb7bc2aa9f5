-- wrk script: POSTs one fixed JSON body (from the file named by BODY_FILE, or a GetParamFilial
-- call) on every request, and prints one machine-readable line at the end:
--   result requests_per_second=... p50_us=... p99_us=... errors=... non2xx=...
-- (non2xx: answers with a status of 400 or more, which wrk counts apart).
local body_file = os.getenv("BODY_FILE")
local body = '{"args":["0001"]}'
if body_file and body_file ~= "" then
  local f = assert(io.open(body_file, "rb"))
  body = f:read("*a")
  f:close()
end

wrk.method = "POST"
wrk.body = body
wrk.headers["Content-Type"] = "application/json"

function done(summary, latency, requests)
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write +
                 summary.errors.status + summary.errors.timeout
  io.write(string.format("result requests_per_second=%.0f p50_us=%d p99_us=%d errors=%d non2xx=%d\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(50), latency:percentile(99),
    errors, summary.errors.status))
end
