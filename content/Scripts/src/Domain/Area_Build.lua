-- Runs after the domain start-up script, before an area's own script.
areaBuilt = true
